#include "core/pages/ViewKit.h"

#include "core/themes/KvButton.h"
#include "core/themes/KvText.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Gridwell::ViewKit {

std::string Icon(const std::string& name) {
	return "Images/SpriteSheets/Icons/" + name;
}

Engine::GameObject* Rect(const std::string& name, Engine::GameObject* parent, Engine::Vector2 anchor,
                         Engine::Vector2 offset, Engine::Vector2 size) {
	Engine::GameObject* object = Engine::RectTransform::Create(name, parent);
	Engine::RectTransform* rect = Engine::RectTransform::Of(object);
	rect->SetAnchorMin(anchor);
	rect->SetAnchorMax(anchor);
	rect->SetPivot({0.5f, 0.5f});
	rect->SetAnchoredPosition(offset);
	rect->SetSizeDelta(size);
	return object;
}

Engine::GameObject* Fill(const std::string& name, Engine::GameObject* parent) {
	Engine::GameObject* object = Engine::RectTransform::Create(name, parent);
	Engine::RectTransform::Of(object)->Stretch();
	return object;
}

Engine::Image* AddImage(Engine::GameObject* object, const std::string& sprite, Engine::Color color) {
	auto* image = object->AddComponent<Engine::Image>();
	if (!sprite.empty()) {
		if (auto loaded = Engine::Resources::LoadSprite(sprite)) {
			image->SetSprite(loaded);
			image->SetType(Engine::Image::Type::Sliced);
		}
	}
	image->SetColor(color);
	return image;
}

Engine::Text* AddLabel(Engine::GameObject* parent, const std::string& text, int fontSize, Engine::Color color,
                       Engine::Text::FontStyle style) {
	Engine::GameObject* object = Fill("Text", parent);
	auto* label = object->AddComponent<Engine::Text>();
	label->SetFontSize(fontSize);
	label->SetFontStyle(style);
	label->SetColor(color);
	label->SetAlignment(Engine::TextAnchor::MiddleCenter);
	label->SetRaycastTarget(false);
	label->SetText(text);
	return label;
}

void SetCaption(KvButton* button, const std::string& caption, int fontSize, Engine::Color color) {
	Engine::Text* label = AddLabel(button->gameObject(), caption, fontSize, color);
	auto* text = label->gameObject()->AddComponent<KvText>();
	button->buttonText = text;
}

} // namespace Gridwell::ViewKit
