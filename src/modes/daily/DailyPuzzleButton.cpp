/*
 * Builds the home button that leads into the daily puzzle and keeps it current. Build makes the
 * button and passes it to Fill, which adds the calendar leaf, the two stars and the badge and
 * stores them in the button's fields. SetActive then asks the puzzle source for the day on offer,
 * and ShowDay turns it into a number and a star. Completion is read from the source at each show,
 * so no copy of it is kept here.
 */
#include "modes/daily/DailyPuzzleButton.h"

#include "core/anim/AnimHelper.h"
#include "core/pages/ViewKit.h"
#include "core/themes/FrequencySpriteSource.h"
#include "core/themes/KvText.h"
#include "modes/daily/CrushGameDailyPuzzleHandler.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

namespace {

constexpr Color DAY_COLOR = Color::FromRgb(0x3B2A1A);
// Deep enough for the white "!" to read on it.
constexpr Color BADGE_COLOR = Color::FromRgb(0xA51C1C);

} // namespace

std::shared_ptr<const Engine::Sprite> DailyPuzzleButton::StarSprite(bool lit, bool small) {
	if (FrequencySpriteSource::Exists()) {
		FrequencySpriteSource* source = FrequencySpriteSource::Instance();
		const auto& sprite = small ? (lit ? source->SmallLightStar() : source->SmallGrayStar())
		                           : (lit ? source->LightStar() : source->GrayStar());
		// The source can exist without having this sprite; a null falls through to the icon sheet
		// as well.
		if (sprite)
			return sprite;
	}
	return Engine::Resources::LoadSprite(Kit::Icon(lit ? "Star" : "StarEmpty"));
}

void DailyPuzzleButton::ShowDay(const Engine::DateTime& date) {
	// Drops the time of day. SetActive tests this stored date for the badge, so it must be set
	// before the badge is.
	CurrentDate = date.Date();
	const bool completed = CrushGameDailyPuzzleHandler::Instance().HasCompleted(CurrentDate);
	if (lightStar)
		lightStar->SetActive(completed);
	if (grayStar)
		grayStar->SetActive(!completed);
	if (dayText)
		dayText->SetText(std::to_string(CurrentDate.Day()));
}

void DailyPuzzleButton::SetActive(bool show, bool) {
	GameObject* object = gameObject();
	if (!show) {
		object->SetActive(false);
		return;
	}
	ShowDay(CrushGameDailyPuzzleHandler::Instance().GetCurrentPuzzleDate());
	if (newIcon)
		newIcon->SetActive(!CrushGameDailyPuzzleHandler::Instance().HasCompleted(CurrentDate));
	// Only a hidden button zooms in; one already on screen has just had its day, star and badge
	// renewed.
	if (!object->ActiveSelf())
		Pelkan::AnimHelper::AnimShowByZoom(object);
}

void DailyPuzzleButton::Fill(DailyPuzzleButton* button) {
	GameObject* object = button->gameObject();
	// The day sits on a small calendar leaf at the top right; the star lies below it.
	GameObject* edge = Kit::Rect("DayBackgroundEdge", object, {1, 1}, {-14, -14}, {92, 92});
	button->dayBackgroundEdge = Kit::AddImage(edge, Kit::Icon("panel"), Color::FromRgb(0xD9982A));
	// The decorations take no raycasts, so a tap on them reaches the button beneath.
	button->dayBackgroundEdge->SetRaycastTarget(false);
	GameObject* leaf = Kit::Rect("DayBackground", edge, {0.5f, 0.5f}, {0, 0}, {80, 80});
	button->dayBackground = Kit::AddImage(leaf, Kit::Icon("panel"), Color::White());
	button->dayBackground->SetRaycastTarget(false);
	Engine::Text* day = Kit::AddLabel(leaf, "", 40, DAY_COLOR);
	day->SetRaycastTarget(false);
	button->dayText = day->gameObject()->AddComponent<KvText>();
	for (bool lit : {true, false}) {
		GameObject* star = Kit::Rect(lit ? "LightStar" : "GrayStar", object, {0, 0.5f}, {44, 0}, {64, 64});
		Engine::Image* image = Kit::AddImage(star, "", Color::White());
		// Each star gets its sprite once, here; ShowDay later switches between the two objects,
		// which share one place.
		image->SetSprite(StarSprite(lit, false));
		image->SetRaycastTarget(false);
		(lit ? button->lightStar : button->grayStar) = star;
	}
	GameObject* badge = Kit::Rect("NewIcon", object, {0, 1}, {18, -14}, {40, 40});
	Kit::AddPanel(badge, BADGE_COLOR)->SetRaycastTarget(false);
	Kit::AddLabel(badge, "!", 30, Color::White())->SetRaycastTarget(false);
	button->newIcon = badge;
}

DailyPuzzleButton* DailyPuzzleButton::Build(GameObject* parent, Engine::Vector2 size) {
	auto* button = Kit::MakeButton<DailyPuzzleButton>("DailyPuzzleButton", parent, {0.5f, 0.5f}, {}, size,
	                                                  Kit::Icon("button_gold"), "DAILY", 48);
	Fill(button);
	return button;
}

} // namespace Gridwell
