/*
 * Builds UI object trees in layers: Rect and Fill make a placed object, AddImage and AddLabel give
 * it something to draw, and the popup parts, titles and lists are put together from these. The
 * popup builders also store what they make in the popup's own fields, so they need a live popup
 * with a game object. Siblings draw in the order they are created, which makes the order of calls
 * matter. CopyLook goes the other way and rebuilds the visible parts of an existing tree. Nothing
 * is kept here between calls.
 */
#include "core/pages/ViewKit.h"

#include "core/pages/Popup.h"
#include "core/themes/KvButton.h"
#include "core/themes/KvText.h"
#include "core/themes/ThemeManager.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

#include <algorithm>

namespace Gridwell::ViewKit {

std::string Icon(const std::string& name) {
	return "Images/SpriteSheets/Icons/" + name;
}

Engine::GameObject* Rect(const std::string& name, Engine::GameObject* parent, Engine::Vector2 anchor,
                         Engine::Vector2 offset, Engine::Vector2 size) {
	Engine::GameObject* object = Engine::RectTransform::Create(name, parent);
	Engine::RectTransform* rect = Engine::RectTransform::Of(object);
	// With both anchors on one point the rectangle does not stretch with its parent, so the size
	// delta is its actual size.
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
		// A sprite that fails to load leaves the image without one, and the tint is still set
		// below. Sliced drawing keeps the sprite's borders at their own size when the rectangle is
		// larger.
		if (auto loaded = Engine::Resources::LoadSprite(sprite)) {
			image->SetSprite(loaded);
			image->SetType(Engine::Image::Type::Sliced);
		}
	}
	image->SetColor(color);
	return image;
}

Engine::Image* AddPanel(Engine::GameObject* object, Engine::Color color) {
	object->AddComponent<PlainPanel>();
	return AddImage(object, "", color);
}

void SetAlpha(Engine::Graphic* graphic, float alpha) {
	Engine::Color color = graphic->color();
	color.a = alpha;
	graphic->SetColor(color);
}

Engine::Text* AddLabel(Engine::GameObject* parent, const std::string& text, int fontSize, Engine::Color color,
                       Engine::Text::FontStyle style) {
	// The text gets a child object of its own, so the parent is free to carry an image.
	Engine::GameObject* object = Fill("Text", parent);
	auto* label = object->AddComponent<Engine::Text>();
	label->SetFontSize(fontSize);
	// A caption longer than its box shrinks rather than being cut; it never grows past its size.
	label->SetResizeTextForBestFit(true);
	label->SetResizeTextMaxSize(fontSize);
	// The smallest size is half the full one, held within 1 to 16: 48 gives 16, 20 gives 10, and 1
	// gives 1 where the halving alone would give 0.
	label->SetResizeTextMinSize(std::clamp(fontSize / 2, 1, 16));
	label->SetFontStyle(style);
	label->SetColor(color);
	label->SetAlignment(Engine::TextAnchor::MiddleCenter);
	// A press on the caption goes to the button or panel beneath it.
	label->SetRaycastTarget(false);
	label->SetText(text);
	return label;
}

Engine::GameObject* PopupMask(Pelkan::Popup* popup, float alpha) {
	popup->maskLayer = Fill("Mask", popup->gameObject());
	AddPanel(popup->maskLayer, Engine::Color{0, 0, 0, alpha});
	return popup->maskLayer;
}

Engine::GameObject* PopupPanel(Pelkan::Popup* popup, Engine::Vector2 offset, Engine::Vector2 size) {
	Engine::GameObject* panel = Rect("Panel", popup->gameObject(), {0.5f, 0.5f}, offset, size);
	popup->animContainer = Engine::RectTransform::Of(panel);
	return panel;
}

Engine::GameObject* PopupFrame(Pelkan::Popup* popup, Engine::Vector2 offset, Engine::Vector2 size) {
	// Made before the panel, so the dimming lies under it and not over it.
	PopupMask(popup, 0.6f);
	Engine::GameObject* panel = PopupPanel(popup, offset, size);
	AddImage(panel, Icon("panel"), Engine::Color::White());
	return panel;
}

Engine::Text* PanelTitle(Engine::GameObject* panel, Engine::Vector2 offset, Engine::Vector2 size,
                         const std::string& text, int fontSize, Engine::Color color, const std::string& name) {
	// The anchor is on the top edge, so a negative y offset moves the title down into the panel.
	Engine::GameObject* box = Rect(name, panel, {0.5f, 1}, offset, size);
	// A dark title stands on the light frame, which a theme may paint dark: it takes the theme's colour for
	// popup titles then. Light titles stand on panels of their own colour.
	const float luminance = 0.2126f * color.r + 0.7152f * color.g + 0.0722f * color.b;
	// The weights follow how bright each channel looks: pure blue gives 0.07 and counts as dark,
	// yellow gives 0.93 and counts as light. In the dark case the color argument is used only for
	// this test.
	if (luminance < 0.5f)
		return AddThemedLabel(box, text, fontSize, "PopupTitle")->gameObject()->GetComponent<Engine::Text>();
	return AddLabel(box, text, fontSize, color);
}

Engine::GameObject* PopupCloseButton(Pelkan::Popup* popup, Engine::GameObject* panel) {
	// The centre is 70 in from the top and right edges, so the 100-unit button keeps 20 clear of
	// both.
	popup->closeButton =
	    MakeButton<KvButton>("Close", panel, {1, 1}, {-70, -70}, {100, 100}, Icon("Close"), "", 0)->gameObject();
	return popup->closeButton;
}

Engine::VerticalLayoutGroup* Column(Engine::GameObject* object, float spacing) {
	auto* layout = object->AddComponent<Engine::VerticalLayoutGroup>();
	layout->SetSpacing(spacing);
	layout->SetChildAlignment(Engine::TextAnchor::UpperCenter);
	// With control and expansion both off, the layout only positions the children; it neither
	// resizes them nor spreads spare room between them.
	layout->SetChildControlWidth(false);
	layout->SetChildControlHeight(false);
	layout->SetChildForceExpandWidth(false);
	layout->SetChildForceExpandHeight(false);
	// Takes the height from the layout: three children of 100 with spacing 20 give 340, plus any
	// padding. The width stays as the caller set it.
	object->AddComponent<Engine::ContentSizeFitter>()->SetVerticalFit(
	    Engine::ContentSizeFitter::FitMode::PreferredSize);
	return layout;
}

Engine::RectTransform* ScrollColumn(Engine::GameObject* scrollRect, float spacing, Engine::RectOffset padding) {
	// Nearly clear, so drags anywhere in the list's rectangle reach the scroll.
	AddPanel(scrollRect, Engine::Color{1, 1, 1, 0.01f});
	// Cuts off rows that lie outside the list's rectangle.
	scrollRect->AddComponent<Engine::RectMask2D>();
	auto* scroll = scrollRect->AddComponent<Engine::ScrollRect>();
	scroll->horizontal = false;
	Engine::GameObject* content = Engine::RectTransform::Create("Content", scrollRect);
	Engine::RectTransform* column = Engine::RectTransform::Of(content);
	// The content spans the list's full width and hangs from its top edge. With the pivot at the
	// top as well, added rows extend it downwards and the first row stays in place.
	column->SetAnchorMin({0, 1});
	column->SetAnchorMax({1, 1});
	column->SetPivot({0.5f, 1});
	// Zero width here means exactly as wide as the list, because the anchors already stretch it;
	// the height is left to the fitter that Column adds.
	column->SetSizeDelta({0, 0});
	Column(content, spacing)->SetPadding(padding);
	scroll->SetContent(column);
	return column;
}

KvText* AddThemedLabel(Engine::GameObject* parent, const std::string& text, int fontSize, const std::string& skinId,
                       Engine::Text::FontStyle style) {
	Engine::Text* label = AddLabel(parent, text, fontSize, Engine::Color::White(), style);
	// KvText sits on the same object as the Text it colours, which is how PanelTitle gets the Text
	// back from it.
	return Skinned(label->gameObject()->AddComponent<KvText>(), skinId);
}

void SetCaption(KvButton* button, const std::string& caption, int fontSize, Engine::Color color) {
	// Each call adds another label, so a second call on the same button would draw two captions
	// over each other, with buttonText pointing at the newer.
	Engine::Text* label = AddLabel(button->gameObject(), caption, fontSize, color);
	auto* text = label->gameObject()->AddComponent<KvText>();
	button->buttonText = text;
}

namespace {

// Copies one object and then its children in order, so the copy overlaps in the same way as the
// source. Only rectangles, images and texts are taken over; layout groups, masks and scripts are
// not, so the copy keeps the positions the source had at that moment.
Engine::GameObject* CopyTree(Engine::GameObject* source, Engine::GameObject* parent) {
	Engine::GameObject* copy = Engine::RectTransform::Create(source->Name(), parent);
	Engine::RectTransform* to = Engine::RectTransform::Of(copy);
	// A source without a UI rectangle leaves the copy at the values it was created with.
	if (const Engine::RectTransform* from = Engine::RectTransform::Of(source)) {
		to->SetAnchorMin(from->anchorMin());
		to->SetAnchorMax(from->anchorMax());
		to->SetPivot(from->pivot());
		to->SetSizeDelta(from->sizeDelta());
		to->SetAnchoredPosition(from->anchoredPosition());
		to->SetLocalScale(from->LocalScale());
	}
	if (const auto* image = source->GetComponent<Engine::Image>()) {
		auto* drawn = copy->AddComponent<Engine::Image>();
		drawn->SetSprite(image->sprite());
		drawn->SetType(image->type());
		drawn->SetColor(image->color());
		drawn->SetPreserveAspect(image->preserveAspect());
	}
	if (const auto* text = source->GetComponent<Engine::Text>()) {
		auto* label = copy->AddComponent<Engine::Text>();
		label->SetFont(text->font());
		label->SetFontSize(text->fontSize());
		label->SetFontStyle(text->fontStyle());
		label->SetColor(text->color());
		label->SetAlignment(text->alignment());
		label->SetResizeTextForBestFit(text->resizeTextForBestFit());
		label->SetResizeTextMinSize(text->resizeTextMinSize());
		label->SetResizeTextMaxSize(text->resizeTextMaxSize());
		label->SetRaycastTarget(false);
		label->SetText(text->text());
	}
	// ActiveSelf is the child's own flag, so a part hidden on purpose stays hidden, while an
	// inactive parent of the source does not switch its parts off in the copy. The flag of the
	// root is not copied.
	for (Engine::GameObject* child : source->Children())
		CopyTree(child, copy)->SetActive(child->ActiveSelf());
	return copy;
}

} // namespace

Engine::GameObject* CopyLook(Engine::GameObject* source, Engine::GameObject* parent) {
	// Null in gives null out, so the caller must test the result when its source can be missing.
	if (!source)
		return nullptr;
	Engine::GameObject* copy = CopyTree(source, parent);
	// Only the root is checked: buttons deeper in the tree are copied as mere looks. The new
	// button's buttonText is not set here.
	if (source->GetComponent<KvButton>())
		copy->AddComponent<KvButton>();
	return copy;
}

} // namespace Gridwell::ViewKit
