/*
 * Slides a short message in from the top edge, holds it for a time that depends on its kind, and
 * slides it out again. BeforeShow unpacks the arguments into the fields and the view, then starts
 * ShowRoutine, which moves the panel and closes the popup without any tap. The hold time must be
 * set before the routine starts, since the routine reads it.
 */
#include "data/popups/TopMessagePopup.h"

#include "core/pages/ViewKit.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <any>

namespace Gridwell {

using Engine::Color;
namespace Kit = ViewKit;

namespace {

// Accepts both std::string and const char*, because an argument is found only under the type it
// was stored with and a literal may arrive as a pointer. A missing index, another type or a null
// pointer gives an empty string.
std::string TextOf(const Engine::Args& data, size_t index) {
	if (index >= data.size())
		return {};
	if (const auto* text = Engine::ArgAt<std::string>(data, index))
		return *text;
	if (const auto* text = Engine::ArgAt<const char*>(data, index))
		return *text ? *text : "";
	return {};
}

} // namespace

void TopMessagePopup::BuildView() {
	// The panel hangs from the top edge; its vertical position slides it in and out.
	Engine::RectTransform* rect = RectT();
	rect->SetAnchorMin({0, 1});
	rect->SetAnchorMax({1, 1});
	rect->SetPivot({0.5f, 1});
	// The width delta of 0 with anchors at both sides makes the panel as wide as its parent. At y
	// 200 the 200-high panel sits just above the top edge, and at y 0 it is fully in view.
	rect->SetSizeDelta({0, 200});
	rect->SetAnchoredPosition({0, 200});
	Engine::GameObject* panel = Kit::Fill("Panel", gameObject());
	Kit::AddImage(panel, Kit::Icon("panel"), Color::White());
	Engine::GameObject* text = Kit::Rect("Message", panel, {0.5f, 0.5f}, {60, 0}, {880, 180});
	msgText = Kit::AddLabel(text, "", 44, Color::FromRgb(0x3B2A1A), Engine::Text::FontStyle::Normal);
	msgText->SetSupportRichText(true);
	Engine::GameObject* icon = Kit::Rect("QuestImage", panel, {0, 0.5f}, {90, 0}, {120, 120});
	questImage = Kit::AddImage(icon, Kit::Icon("Quest"), Color::White());
	Engine::GameObject* date = Kit::Rect("DateNum", icon, {0.5f, 0}, {0, 10}, {120, 40});
	dateNum = Kit::AddLabel(date, "", 30, Color::FromRgb(0x3B2A1A));
}

void TopMessagePopup::Initialize() {
	if (!msgText)
		BuildView();
	Pelkan::Popup::Initialize();
	// The popup's own animations are turned off because ShowRoutine does all the movement.
	animType = AnimType::None;
	animOutType = AnimType::None;
}

void TopMessagePopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	_Type = TextOf(inData, 0);
	if (msgText)
		msgText->SetText(TextOf(inData, 1));
	// Cleared on each opening so that a message without quest data does not show the details of
	// the one before.
	_QuestInfo.reset();
	if (inData.size() >= 3)
		if (const auto* info = Engine::ArgAt<QuestInfo>(inData, 2))
			_QuestInfo = *info;
	const bool quest = _Type == MessageType::QuestCompleted() || _Type == MessageType::QuestSixtyPercent() ||
	                   _Type == MessageType::QuestThirtyPercent();
	if (quest) {
		_ShowTime = 4;
		if (questImage)
			questImage->gameObject()->SetActive(true);
		// Without a sprite the icon keeps the picture it has.
		if (_QuestInfo && _QuestInfo->first && questImage)
			questImage->SetSprite(_QuestInfo->first);
		if (dateNum) {
			const bool hasText = _QuestInfo && _QuestInfo->second.has_value();
			if (hasText)
				dateNum->SetText(*_QuestInfo->second);
			// The small label is switched on or off each time, so old text never remains visible
			// when this message has none.
			dateNum->gameObject()->SetActive(hasText);
		}
	} else {
		_ShowTime = _Type == MessageType::QuotesGameUnlocked() ? 3.0f : 1.5f;
		if (questImage)
			questImage->gameObject()->SetActive(false);
	}
	StartCoroutine(ShowRoutine());
}

// The slide-in is not awaited, so the hold time includes it: a 4-second quest message rests for
// about 3.7 seconds and closes about 4.3 seconds after it began.
Engine::Routine TopMessagePopup::ShowRoutine() {
	Engine::RectTransform* rect = RectT();
	rect->SetAnchoredPosition({rect->anchoredPosition().x, 200});
	Engine::UiTweens::AnchorPosY(rect, 0, 0.3);
	co_await Engine::Wait::Seconds(_ShowTime);
	Engine::UiTweens::AnchorPosY(rect, 200, 0.3);
	// This wait equals the length of the slide-out, so the popup closes only once the panel has
	// left the view.
	co_await Engine::Wait::Seconds(0.3);
	Hide(false, {});
}

} // namespace Gridwell
