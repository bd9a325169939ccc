/*
 * Builds a theme row in code and fills it with a theme's picture, name, lock state and progress.
 * Build makes the parts and hands them to the component, and Initial then sets them for one theme.
 * Initial can run again on the same row, because it sets or clears each state it handles,
 * including the tap listener.
 */
#include "modes/maps/ThemeListItem.h"

#include "core/controls/ProgressBar.h"
#include "core/pages/ViewKit.h"
#include "core/themes/Theme.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

namespace {

constexpr Color NAME_COLOR = Color::FromRgb(0x3B2A1A);
constexpr Color TIP_COLOR = Color::FromRgb(0xFFF4DC);
constexpr Color SELECTED_COLOR = Color::FromRgb(0x6FA35A);

} // namespace

// A null theme is accepted and gives no picture, an empty name and unlock level 0. Scene parts are
// tested before use, so a row that lacks some of them still works.
void ThemeListItem::Initial(std::shared_ptr<Theme> theme, bool isLocked, bool isSelected,
                            std::optional<ThemeProgress> progress, ClickAction clickAction) {
	Data = std::move(theme);
	if (themeImage) {
		themeImage->SetSprite(Data ? Data->Thumbnail : nullptr);
	}
	if (themeNameText) {
		themeNameText->SetText(Data ? Data->Name : std::string());
	}
	if (selectedBorder) {
		selectedBorder->SetActive(isSelected);
	}
	if (progressBar) {
		// The bar is hidden first and comes back just for a locked theme with progress, so a
		// reused row doesn't keep the bar of its last theme.
		progressBar->SetActive(false);
	}
	if (Engine::Image* background = backgroundImage.Get()) {
		background->SetEnabled(!isLocked);
	}
	if (isLocked) {
		if (lockTipMsg) {
			lockTipMsg->SetText(Engine::Format::Fill("Complete Level {0}", Data ? Data->UnlockLevel : 0));
		}
		if (progress && progressBar) {
			progressBar->SetActive(true);
			progressBar->SetValue(progress->Fraction(), false);
			progressBar->SetText(Engine::Format::Fill("{0}%", progress->Percent()));
		}
	}
	if (lockedContainer) {
		lockedContainer->SetActive(isLocked);
	}
	// Old listeners go first, or a refilled row would run one action for each earlier fill. A
	// locked row, or one without an action, is left with none.
	RemoveAllListeners();
	if (!isLocked && clickAction) {
		// The theme is read from the row at the time of the tap, not captured here, so the action
		// gets the theme the row holds then.
		AddListener([this, clickAction = std::move(clickAction)] { clickAction(Data); });
	}
}

// Decorative images have raycasts turned off so that they don't take touches meant for the row
// beneath them. The returned object is the row itself, still without a theme until Initial is
// called.
GameObject* ThemeListItem::Build(GameObject* parent) {
	GameObject* row = Kit::Rect("ThemeListItem", parent, {0.5f, 0.5f}, {0, 0}, {820, 220});
	Kit::AddImage(row, Kit::Icon("panel"), Color::White());
	// The active theme's mark: a green edge along the left and a check at the right.
	GameObject* selected = Kit::Rect("SelectedBorder", row, {0.5f, 0.5f}, {0, 0}, {820, 220});
	GameObject* edge = Kit::Rect("Edge", selected, {0, 0.5f}, {8, 0}, {16, 200});
	Kit::AddPanel(edge, SELECTED_COLOR)->SetRaycastTarget(false);
	GameObject* check = Kit::Rect("Check", selected, {1, 0.5f}, {-80, 0}, {100, 100});
	Kit::AddImage(check, Kit::Icon("Check"), Color::White())->SetRaycastTarget(false);
	GameObject* thumb = Kit::Rect("Thumbnail", row, {0, 0.5f}, {120, 0}, {180, 180});
	// The border is 12 units larger than the picture, which leaves a rim of 6 on each side.
	GameObject* border = Kit::Rect("Border", thumb, {0.5f, 0.5f}, {0, 0}, {192, 192});
	Engine::Image* borderImage = Kit::AddPanel(border, Color::FromRgb(0xD9982A));
	borderImage->SetRaycastTarget(false);
	GameObject* picture = Kit::Rect("Picture", thumb, {0.5f, 0.5f}, {0, 0}, {180, 180});
	Engine::Image* image = Kit::AddImage(picture, "", Color::White());
	image->SetRaycastTarget(false);
	GameObject* name = Kit::Rect("Name", row, {0, 0.5f}, {470, 50}, {460, 80});
	Engine::Text* nameText = Kit::AddLabel(name, "", 56, NAME_COLOR);
	nameText->SetAlignment(Engine::TextAnchor::MiddleLeft);

	// The shade covers the whole row but is translucent, so the picture and name stay readable;
	// Initial switches it together with the lock and the tip inside it.
	GameObject* locked = Kit::Rect("Locked", row, {0.5f, 0.5f}, {0, 0}, {820, 220});
	Kit::AddPanel(locked, Color{0.1f, 0.1f, 0.15f, 0.55f})->SetRaycastTarget(false);
	GameObject* lockIcon = Kit::Rect("Lock", locked, {1, 0.5f}, {-80, 40}, {90, 90});
	Kit::AddImage(lockIcon, Kit::Icon("Lock"), Color::White())->SetRaycastTarget(false);
	GameObject* tip = Kit::Rect("LockTip", locked, {0, 0.5f}, {470, -12}, {460, 50});
	Engine::Text* tipText = Kit::AddLabel(tip, "", 40, TIP_COLOR, Engine::Text::FontStyle::Normal);
	tipText->SetAlignment(Engine::TextAnchor::MiddleLeft);

	// The bar is a child of the row and not of the locked container, so hiding that container
	// doesn't hide it; Initial has to switch it separately.
	GameObject* bar = Kit::Rect("Progress", row, {0, 0.5f}, {420, -70}, {360, 30});
	Kit::AddImage(bar, Kit::Icon("shade"), Color::FromRgb(0x0E1528));
	GameObject* fill = Kit::Fill("Fill", bar);
	Engine::Image* fillImage = Kit::AddPanel(fill, Color::FromRgb(0x9ED27F));
	// A filled image is cut off along its width to show a fraction, so its rectangle keeps its
	// size as progress changes.
	fillImage->SetType(Engine::Image::Type::Filled);
	fillImage->SetFillMethod(Engine::Image::FillMethod::Horizontal);
	GameObject* percent = Kit::Rect("Percent", bar, {1, 0.5f}, {80, 0}, {130, 50});
	auto* progress = bar->AddComponent<Pelkan::ProgressBar>();
	progress->fillImage = fillImage;
	progress->progressText = Kit::AddLabel(percent, "0%", 34, TIP_COLOR);

	// The component is added once the parts exist, and these assignments are what lets Initial
	// reach them.
	auto* item = row->AddComponent<ThemeListItem>();
	item->themeImage = image;
	item->themeNameText = nameText;
	item->borderImage = borderImage;
	item->lockedContainer = locked;
	item->lockTipMsg = tipText;
	item->selectedBorder = selected;
	item->progressBar = progress;
	return row;
}

} // namespace Gridwell
