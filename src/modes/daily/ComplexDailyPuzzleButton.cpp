/*
 * Builds the calendar's play button and switches its appearance. Build makes three containers on
 * the same spot, one for each status, and SetStatus keeps one of them active. SetActive refreshes
 * the coin price and the day before it brings the button into view.
 */
#include "modes/daily/ComplexDailyPuzzleButton.h"

#include "core/anim/AnimHelper.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvText.h"
#include "data/settings/ConfigHelper.h"
#include "modes/daily/CrushGameDailyPuzzleHandler.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

void ComplexDailyPuzzleButton::SetStatus(PlayStatus value) {
	status = value;
	// A container that is not set is skipped, so the status can be stored before the looks are
	// made.
	if (freeContianer)
		freeContianer->SetActive(value == PlayStatus::Free);
	if (byCoinContainer)
		byCoinContainer->SetActive(value == PlayStatus::ByCoin);
	if (byWatchAdContainer)
		byWatchAdContainer->SetActive(value == PlayStatus::ByWatchAd);
}

void ComplexDailyPuzzleButton::SetActive(bool show, bool playAnim, const Engine::DateTime& date) {
	GameObject* object = gameObject();
	if (!show) {
		object->SetActive(false);
		return;
	}
	// The price is read from the configuration at each show, which replaces the "25" that Build
	// puts there.
	if (costCoinText)
		costCoinText->SetText(std::to_string(ConfigHelper::Instance().DailyPuzzleCostPerDay));
	ShowDay(date);
	// A button that is already active does not zoom again when only its day changes.
	if (playAnim && !object->ActiveSelf())
		Pelkan::AnimHelper::AnimShowByZoom(object);
	else
		object->SetActive(true);
}

ComplexDailyPuzzleButton* ComplexDailyPuzzleButton::Build(GameObject* parent, Engine::Vector2 offset) {
	auto* button = Kit::MakeButton<ComplexDailyPuzzleButton>("PlayDailyPuzzleButton", parent, {0.5f, 0}, offset,
	                                                         {560, 170}, Kit::Icon("button_green"), "", 0);
	Fill(button);
	auto look = [button](const std::string& name) {
		// All three looks share this centre and size, so two active at once would be drawn over
		// each other.
		GameObject* container = Kit::Rect(name, button->gameObject(), {0.5f, 0.5f}, {20, 0}, {420, 150});
		return container;
	};
	button->freeContianer = look("Free");
	// The label takes no raycasts, so a tap on it reaches the button beneath; the icons and other
	// labels below are set the same way.
	Kit::AddLabel(button->freeContianer, "PLAY", 68, Color::White())->SetRaycastTarget(false);
	button->byCoinContainer = look("ByCoin");
	GameObject* coin = Kit::Rect("Coin", button->byCoinContainer, {0.5f, 0.5f}, {-70, 0}, {84, 84});
	Kit::AddImage(coin, Kit::Icon("Coin"), Color::White())->SetRaycastTarget(false);
	GameObject* cost = Kit::Rect("Cost", button->byCoinContainer, {0.5f, 0.5f}, {50, 0}, {150, 100});
	Engine::Text* costText = Kit::AddLabel(cost, "25", 64, Color::White());
	costText->SetRaycastTarget(false);
	button->costCoinText = costText->gameObject()->AddComponent<KvText>();
	button->byWatchAdContainer = look("ByWatchAd");
	GameObject* video = Kit::Rect("Video", button->byWatchAdContainer, {0.5f, 0.5f}, {-90, 0}, {90, 90});
	Kit::AddImage(video, Kit::Icon("Video"), Color::White())->SetRaycastTarget(false);
	GameObject* caption = Kit::Rect("Caption", button->byWatchAdContainer, {0.5f, 0.5f}, {50, 0}, {200, 100});
	Kit::AddLabel(caption, "FREE", 56, Color::White())->SetRaycastTarget(false);
	button->newIcon->SetActive(false);
	// Turns the coin and ad containers off, leaving the free look until the calendar chooses
	// another.
	button->SetStatus(PlayStatus::Free);
	return button;
}

} // namespace Gridwell
