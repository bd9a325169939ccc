/*
 * Draws one calendar cell and lets it be reused for other days. Build makes the layers once under
 * one content object, and Initial picks which of them show for a given day. The calendar then
 * changes the border and the star through SetSelect and SetStar.
 */
#include "modes/daily/DailyPuzzleItem.h"

#include "core/pages/ViewKit.h"
#include "core/themes/KvText.h"
#include "modes/daily/DailyPuzzleButton.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

namespace {

constexpr Color DARK_TEXT = Color::FromRgb(0x3B2A1A);
constexpr Color PAST_COLOR = Color::FromRgb(0xF3E6C8);
constexpr Color TODAY_COLOR = Color::FromRgb(0x4F8FD9);
constexpr Color SELECTED_COLOR = Color::FromRgb(0xE0483C);

} // namespace

void DailyPuzzleItem::Initial(int day, int stars, int position, ClickAction click) {
	Day = day;
	// A blank hides its content but leaves the cell itself active, so it still fills a place in
	// the grid.
	if (day < 0) {
		if (contentContainer)
			contentContainer->SetActive(false);
		SetInteractable(false);
		return;
	}
	clickAction = std::move(click);
	// A pooled cell passes here again for another day, and a second listener would report one tap
	// twice. The listener reads clickAction at the tap, so replacing the callback is enough.
	if (!hasListener) {
		hasListener = true;
		AddListener([this] {
			if (clickAction)
				clickAction(this, true);
		});
	}
	if (contentContainer)
		contentContainer->SetActive(true);
	if (dayText) {
		dayText->SetText(std::to_string(day));
		if (Engine::Text* text = dayText->gameObject()->GetComponent<Engine::Text>())
			text->SetColor(position == 0 ? Color::White() : DARK_TEXT);
	}
	// With today on the 15th, day 12 has position -3: past panel, star, clickable. The 15th has 0:
	// today panel and white number. Day 18 has 3: no panel, no star, no clicks.
	if (defaultContainer)
		defaultContainer->SetActive(position < 0);
	if (todayContainer)
		todayContainer->SetActive(position == 0);
	if (starContainer)
		starContainer->SetActive(position <= 0);
	SetInteractable(position <= 0);
	SetSelect(false);
	SetStar(stars);
}

void DailyPuzzleItem::SetSelect(bool selected) {
	IsSelected = selected;
	if (selectedBorder)
		selectedBorder->SetActive(selected);
}

void DailyPuzzleItem::SetStar(int n) {
	StartNum = n;
	for (size_t i = 0; i < starImages.size(); ++i) {
		// Star i is lit while i < n, so 1 lights the first star and 0 or -1 leaves them grey.
		starImages[i]->SetSprite(DailyPuzzleButton::StarSprite(static_cast<int>(i) < n, true));
		starImages[i]->gameObject()->SetActive(true);
	}
}

Engine::Image* DailyPuzzleItem::GetImage(int index) const {
	// Null tells the star flight in the calendar that there is nothing to launch from.
	return index >= 0 && index < static_cast<int>(starImages.size()) ? starImages[index] : nullptr;
}

GameObject* DailyPuzzleItem::Build(GameObject* parent) {
	GameObject* cell = Kit::Rect("DailyPuzzleItem", parent, {0.5f, 0.5f}, {}, {116, 116});
	// Nearly clear, yet it gives the cell a surface for taps, as the pictures above it take no
	// raycasts.
	Kit::AddPanel(cell, Color{1, 1, 1, 0.01f});
	auto* item = cell->AddComponent<DailyPuzzleItem>();
	item->animType = KvButton::AnimType::None;
	GameObject* content = Kit::Fill("Content", cell);
	item->contentContainer = content;
	// Made before the day panels and larger (116 against 104), so it shows as a rim of 6 around
	// them.
	GameObject* selected = Kit::Rect("SelectedBorder", content, {0.5f, 0.5f}, {}, {116, 116});
	Kit::AddImage(selected, Kit::Icon("panel"), SELECTED_COLOR)->SetRaycastTarget(false);
	item->selectedBorder = selected;
	GameObject* past = Kit::Rect("Default", content, {0.5f, 0.5f}, {}, {104, 104});
	Kit::AddImage(past, Kit::Icon("panel"), PAST_COLOR)->SetRaycastTarget(false);
	item->defaultContainer = past;
	GameObject* today = Kit::Rect("Today", content, {0.5f, 0.5f}, {}, {104, 104});
	Kit::AddImage(today, Kit::Icon("panel"), TODAY_COLOR)->SetRaycastTarget(false);
	item->todayContainer = today;
	GameObject* day = Kit::Rect("Day", content, {0.5f, 0.5f}, {0, 14}, {104, 60});
	Engine::Text* dayLabel = Kit::AddLabel(day, "", 44, DARK_TEXT);
	dayLabel->SetRaycastTarget(false);
	item->dayText = dayLabel->gameObject()->AddComponent<KvText>();
	GameObject* stars = Kit::Rect("Stars", content, {0.5f, 0}, {0, 26}, {40, 40});
	item->starContainer = stars;
	Engine::Image* star = Kit::AddImage(Kit::Rect("Star", stars, {0.5f, 0.5f}, {}, {40, 40}), "", Color::White());
	star->SetRaycastTarget(false);
	item->starImages.push_back(star);
	return cell;
}

} // namespace Gridwell
