/*
 * Shows a message with one button that closes it. Initialize builds the missing parts before it
 * attaches the click, and BeforeShow fills the texts from the arguments: the first is the message,
 * the second the button caption. TextOf turns an argument of unknown type into text for both.
 */
#include "core/pages/MessagePopup.h"

#include "core/themes/KvButton.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <any>
#include <cstdint>

namespace Pelkan {

namespace {

// The string form of an input element; empty for none or a kind that has no text form.
std::string TextOf(const std::any& value) {
	// std::any_cast matches the exact type only, so each kind needs its own test; an unsigned
	// value, for one, ends up as empty text.
	if (const auto* text = std::any_cast<std::string>(&value)) {
		return *text;
	}
	if (const auto* text = std::any_cast<const char*>(&value)) {
		// A std::string must not be built from a null pointer.
		return *text ? *text : "";
	}
	if (const auto* number = std::any_cast<int>(&value)) {
		return Engine::Format::ToText(*number);
	}
	if (const auto* number = std::any_cast<int64_t>(&value)) {
		return Engine::Format::ToText(*number);
	}
	if (const auto* number = std::any_cast<double>(&value)) {
		return Engine::Format::ToText(*number);
	}
	if (const auto* number = std::any_cast<float>(&value)) {
		return Engine::Format::ToText(*number);
	}
	if (const auto* flag = std::any_cast<bool>(&value)) {
		return Engine::Format::ToText(*flag);
	}
	return {};
}

Engine::Text* MakeText(Engine::GameObject* parent, const char* name, int size) {
	Engine::GameObject* object = Engine::RectTransform::Create(name, parent);
	Engine::RectTransform::Of(object)->Stretch();
	Engine::Text* text = object->AddComponent<Engine::Text>();
	text->SetFontSize(size);
	text->SetAlignment(Engine::TextAnchor::MiddleCenter);
	// Taps pass through the text to the button behind it.
	text->SetRaycastTarget(false);
	return text;
}

} // namespace

void MessagePopup::Initialize() {
	if (!messageText || !button) {
		// Must come first: the click listener below needs the button.
		BuildView();
	}
	Popup::Initialize();
	AddClickListener(button, [this] { Hide(true, {}); });
}

void MessagePopup::BuildView() {
	Engine::GameObject* panel = Engine::RectTransform::Create("Panel", gameObject());
	Engine::RectTransform::Of(panel)->SetSizeDelta({900, 600});
	panel->AddComponent<Engine::Image>()->SetColor(Engine::Color::FromRgb(0xF4EBDD));
	// A part that was set beforehand is kept; only the missing one is built on the new panel.
	if (!messageText) {
		Engine::GameObject* message = Engine::RectTransform::Create("Message", panel);
		Engine::RectTransform* rect = Engine::RectTransform::Of(message);
		rect->SetSizeDelta({800, 360});
		rect->SetAnchoredPosition({0, 80});
		messageText = MakeText(message, "Text", 48);
		messageText->SetColor(Engine::Color::FromRgb(0x3A2E25));
	}
	if (!button) {
		button = Engine::RectTransform::Create("Button", panel);
		Engine::RectTransform* rect = Engine::RectTransform::Of(button);
		rect->SetSizeDelta({420, 130});
		rect->SetAnchoredPosition({0, -200});
		button->AddComponent<Engine::Image>()->SetColor(Engine::Color::FromRgb(0x4E8F5A));
		button->AddComponent<Gridwell::KvButton>();
		MakeText(button, "Caption", 52)->SetText("OK");
	}
}

void MessagePopup::BeforeShow(const Engine::Args& inData) {
	Popup::BeforeShow(inData);
	// Without arguments the texts stay as they were, also from an earlier showing. The arguments
	// "Saved" and 3 set the message to Saved and the caption to 3.
	if (!inData.empty() && messageText) {
		messageText->SetText(TextOf(inData[0]));
	}
	if (inData.size() > 1 && button) {
		if (Engine::Text* caption = button->GetComponentInChildren<Engine::Text>(true)) {
			caption->SetText(TextOf(inData[1]));
		}
	}
}

} // namespace Pelkan
