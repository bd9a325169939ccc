/*
 * Shows the themes held by ThemeManager as a scrolling column of pooled rows and turns a tap on a
 * row into a theme switch. The steps depend on each other: BuildView creates the scroll and sets
 * the row template, BeforeFirstShow makes the pool from both, and FillList takes its rows from
 * that pool. Each row hands its click back to OnThemeListItemSelected, which passes the theme to
 * the ModesHooks switch and hides the popup.
 */
#include "modes/maps/ThemePopup.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/ViewKit.h"
#include "core/themes/ThemeManager.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "modes/hooks/ModesHooks.h"
#include "modes/maps/ThemeListItem.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
namespace Kit = ViewKit;

void ThemePopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, -40}, {920, 1440});
	Kit::PanelTitle(panel, {0, -90}, {700, 110}, "THEMES", 76, Color::FromRgb(0x3B2A1A));
	Kit::PopupCloseButton(this, panel);

	scroll = Kit::Rect("Scroll", panel, {0.5f, 0}, {0, 640}, {860, 1220});
	themeListContainer = Kit::ScrollColumn(scroll, 24, {0, 0, 12, 12});
	themeListItemTemplate = &ThemeListItem::Build;
}

void ThemePopup::Initialize() {
	// themeListContainer doubles as the mark that the view exists, so a popup whose creator
	// already called BuildView is not built twice.
	if (!themeListContainer)
		BuildView();
	Pelkan::Popup::Initialize();
}

void ThemePopup::BeforeFirstShow() {
	Pelkan::Popup::BeforeFirstShow();
	Engine::Transform* container = Pelkan::ObjPool::CreatePoolContainer(scroll->GetTransform(), "ThemePopupPool");
	themeListItemPool = std::make_unique<Pelkan::ObjPool>(themeListItemTemplate, 1, container);
}

void ThemePopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	FillList();
}

void ThemePopup::FillList() {
	if (!themeListItemPool)
		return;
	// Rows go back before the registry is checked, so a missing ThemeManager leaves an empty list
	// instead of the rows of the last showing.
	themeListItemPool->ReturnAllObjectsToPool();
	ThemeManager* themes = ThemeManager::Instance();
	if (!themes) {
		Log::Error(_LogTag, "No theme registry: the chooser shows no theme.");
		return;
	}
	UserInfo& user = UserInfo::Instance();
	const ThemeContext& pending = user.ThemeContext();
	const std::shared_ptr<Theme> active = themes->ActiveTheme();
	for (const auto& theme : themes->Themes) {
		auto* row = themeListItemPool->GetObject<ThemeListItem>(themeListContainer);
		if (!row || !theme)
			continue;
		const bool locked = themes->IsLocked(*theme);
		// Stays empty unless the theme is both locked and the pending one, so at most that theme's
		// row receives progress.
		std::optional<ThemeProgress> progress;
		if (locked && pending.HasSelectedTheme && pending.CurrentTheme == theme)
			progress = pending.Progress(user.PassedLevel());
		row->SetInteractable(!locked);
		// The active theme is recognised by pointer, so another Theme object with the same Id
		// would not be marked.
		row->Initial(theme, locked, theme == active, progress,
		             [this](const std::shared_ptr<Theme>& picked) { OnThemeListItemSelected(picked); });
	}
}

// Tapping the active theme switches nothing but still logs the event and closes the popup. Without
// a ThemeManager, active is null, so the picked theme counts as different and goes to the hook.
void ThemePopup::OnThemeListItemSelected(const std::shared_ptr<Theme>& theme) {
	if (!theme) {
		Log::Error(_LogTag, "点击事件参数为空");
		return;
	}
	ThemeManager* themes = ThemeManager::Instance();
	const std::shared_ptr<Theme> active = themes ? themes->ActiveTheme() : nullptr;
	if (theme != active) {
		if (ModesHooks::ChangeTheme)
			ModesHooks::ChangeTheme(theme);
		else
			Log::Error(_LogTag, "No theme switch is set up: the theme stays as it is.");
	}
	Pelkan::EventLog::Instance().Info(
	    CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Feedback, "ChangeTheme", theme->Id,
	                                  "使用主题[" + theme->Name + "]", Pelkan::EventPriority::Normal));
	Hide(false, {});
}

} // namespace Gridwell
