/*
 * Brings the theme locks in line with the passed level and then settles which locked theme is
 * pending, keeping the present one while it still fits.
 */
#include "core/framework/Log.h"
#include "core/themes/ThemeManager.h"
#include "data/profile/UserInfoEx.h"

namespace Gridwell {

using Pelkan::Log;

namespace {

// The pending window of a theme: from the level before its first to the one before its unlock level.
bool InWindow(const Theme& theme, int passed) {
	// With StartLevel 10 and UnlockLevel 20 this holds for passed levels 9 to 19.
	return theme.StartLevel - 1 <= passed && passed < theme.UnlockLevel;
}

} // namespace

void UserInfoEx::RenewThemeContext(UserInfo& userInfo) {
	ThemeManager* themes = ThemeManager::Instance();
	if (!themes) {
		Log::Warn(_LogTag, "No theme registry: the pending theme is not renewed.");
		return;
	}
	const int passed = userInfo.PassedLevel();
	// Runs before the early return below, so the locks are renewed even when the pending theme
	// stays.
	themes->CheckLockTheme([passed](const Theme& theme) { return passed >= theme.UnlockLevel; });
	ThemeContext& context = userInfo.ThemeContext();
	if (context.HasSelectedTheme && context.CurrentTheme && InWindow(*context.CurrentTheme, passed)) {
		Log::DebugLog(_LogTag, "当前待解锁主题[" + context.CurrentTheme->Name + "]无需刷新");
		return;
	}
	// Cleared first so that a search without a match leaves nothing selected; CurrentTheme then
	// keeps its old value, so test this flag before using it.
	context.HasSelectedTheme = false;
	for (const auto& theme : themes->Themes) {
		if (theme && themes->IsLocked(*theme) && InWindow(*theme, passed)) {
			context.CurrentTheme = theme;
			context.HasSelectedTheme = true;
			Log::Info(_LogTag, "选定主题[" + theme->Name + "]作为当前待解锁主题");
			return;
		}
	}
	Log::Info(_LogTag, "没有待解锁主题");
}

} // namespace Gridwell
