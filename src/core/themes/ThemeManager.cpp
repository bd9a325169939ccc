/*
 * Builds the theme state from the catalogue and the save record, then serves skins, theme
 * switches, unlocks and listeners. Initial depends on its order: LoadThemes sorts and indexes the
 * catalogue, LoadSaveData checks the saved id against that index, and SetActiveTheme fills the
 * element map that GetSkin reads. An unlock is kept both in the theme's flag and in
 * unlockedThemes, but GetSaveData writes only the list.
 */
#include "core/themes/ThemeManager.h"

#include "core/framework/Log.h"
#include "core/hooks/CoreHooks.h"
#include "platform/base/Format.h"

#include <algorithm>

namespace Gridwell {

namespace Format = Engine::Format;
using Pelkan::Log;

namespace {

// A saved value as text: strings as they stand, other scalars in their JSON form, null as empty.
std::string TextOf(const nlohmann::ordered_json& value) {
	if (value.is_null()) {
		return {};
	}
	// dump() would keep the quotes round a string; this way "5" and 5 both read as 5.
	return value.is_string() ? value.get<std::string>() : value.dump();
}

} // namespace

void ThemeManager::Initial() {
	if (IsInitialized) {
		return;
	}
	LoadThemes();
	const bool hasRecord = LoadSaveData();
	std::shared_ptr<Theme> fallback = DefaultTheme();
	// A loaded record has already set ActiveThemeId to a known id; without one, the first theme in
	// SortIndex order is taken.
	if (!hasRecord && fallback) {
		ActiveThemeId = fallback->Id;
	}
	if (fallback) {
		SetActiveTheme(ActiveThemeId, false);
	} else {
		Log::Error(_LogTag, "The theme catalogue is empty: no theme is active; ship at least one theme.");
	}
	// Set before the event is raised, so a handler that calls Initial again returns at once.
	IsInitialized = true;
	OnInitializeCompleted.Invoke();
	Log::Info(_LogTag, "主题初始化完成");
}

void ThemeManager::LoadThemes() {
	if (Pelkan::SaveStoreHook::Register) {
		Pelkan::SaveStoreHook::Register(this);
	} else {
		Log::Warn(_LogTag, "No save store is set up: the theme state will not be saved.");
	}
	unlockedThemes.clear();
	Themes.clear();
	_ThemeDic.clear();
	std::vector<std::shared_ptr<Theme>> ordered;
	for (const auto& theme : themes) {
		if (theme) {
			ordered.push_back(theme);
		}
	}
	// Themes of equal SortIndex keep their catalogue order; the first after sorting becomes the
	// default theme.
	std::stable_sort(ordered.begin(), ordered.end(),
	                 [](const auto& a, const auto& b) { return a->SortIndex < b->SortIndex; });
	for (const auto& theme : ordered) {
		Themes.push_back(theme);
		// Two themes with one Id both stay in Themes, but the index keeps the later one.
		_ThemeDic[theme->Id] = theme;
	}
	_CommonItems.clear();
	for (const CommonThemItems& group : commonItems) {
		// A group listed for "1,2" is appended to the items of both themes; several groups for one
		// theme add up in catalogue order.
		for (const std::string& themeId : Format::Split(group.themeIds, ',')) {
			std::vector<ThemeItem>& shared = _CommonItems[themeId];
			shared.insert(shared.end(), group.themeItems.begin(), group.themeItems.end());
		}
	}
	Log::Info(_LogTag, Format::Fill("主题总数:{0}", static_cast<int>(Themes.size())));
}

// Needs _ThemeDic filled. True means a record was read and ActiveThemeId resolved; false leaves
// the choice of theme to Initial.
bool ThemeManager::LoadSaveData() {
	if (!Pelkan::SaveStoreHook::LoadSave) {
		return false;
	}
	const nlohmann::ordered_json record = Pelkan::SaveStoreHook::LoadSave(SaveId());
	if (!record.is_object()) {
		if (!record.is_null()) {
			Log::Error(_LogTag, "The saved theme record is not an object; the default theme is used.");
		}
		return false;
	}
	const std::string defaultId = DefaultTheme() ? DefaultTheme()->Id : std::string();
	ActiveThemeId = record.contains("ActiveThemeId") ? TextOf(record["ActiveThemeId"]) : std::string();
	if (ActiveThemeId.empty()) {
		ActiveThemeId = defaultId;
	}
	if (!_ThemeDic.contains(ActiveThemeId)) {
		Log::Error(_LogTag, "主题[" + ActiveThemeId + "]不存在,使用缺省主题:" + defaultId);
		ActiveThemeId = defaultId;
	}
	if (record.contains("UnlockedThemes")) {
		for (const std::string& id : Format::Split(TextOf(record["UnlockedThemes"]), ',')) {
			// Duplicates would inflate UnlockThemesCount. Ids the catalogue lacks are kept, and so
			// are saved again.
			if (std::find(unlockedThemes.begin(), unlockedThemes.end(), id) == unlockedThemes.end()) {
				unlockedThemes.push_back(id);
			}
		}
	}
	return true;
}

std::shared_ptr<Theme> ThemeManager::DefaultTheme() const {
	return Themes.empty() ? nullptr : Themes.front();
}

std::shared_ptr<Theme> ThemeManager::ActiveTheme() const {
	auto found = _ThemeDic.find(ActiveThemeId);
	return found == _ThemeDic.end() ? nullptr : found->second;
}

std::shared_ptr<SkinElement> ThemeManager::GetSkin(const std::string& id) const {
	auto found = _ThemeItems.find(id);
	if (found != _ThemeItems.end()) {
		return found->second.element;
	}
	Log::Error(_LogTag, "主题[" + ActiveThemeId + "]不存在元素[" + id + "]");
	return nullptr;
}

void ThemeManager::SetActiveTheme(const std::string& themeId, bool playAnim) {
	auto found = _ThemeDic.find(themeId);
	if (found == _ThemeDic.end()) {
		Log::Error(_LogTag, "主题[" + themeId + "]不存在");
		return;
	}
	SetActiveTheme(found->second, playAnim);
}

void ThemeManager::SetActiveTheme(const std::shared_ptr<Theme>& theme, bool playAnim) {
	if (!theme) {
		Log::Error(_LogTag, "主题[]不存在");
		return;
	}
	ActiveThemeId = theme->Id;
	Log::Info(_LogTag, "设置当前主题:" + ActiveThemeId);
	// Rebuilt from empty, so no element of the previous theme lingers. Common items go in first
	// and the theme's own after them, so on an equal id the theme's item wins.
	_ThemeItems.clear();
	if (auto shared = _CommonItems.find(ActiveThemeId); shared != _CommonItems.end()) {
		for (const ThemeItem& item : shared->second) {
			_ThemeItems[item.id] = item;
		}
	}
	for (const ThemeItem& item : theme->themeItems) {
		_ThemeItems[item.id] = item;
	}
	// Set before the pass and not cleared again, so from here on Register also calls
	// ThemeChangedBeforeRegister on a newcomer.
	_ThemeChanged = true;
	Log::Info(_LogTag, Format::Fill("主题[{0}]元素个数:{1},监听主题切换对象数:{2}", ActiveThemeId,
	                                static_cast<int>(_ThemeItems.size()), static_cast<int>(themeBehaviours.size())));

	// A snapshot, so a listener that unregisters during the pass does not shift the others past the
	// walk; one that has left the list is skipped, and one registered meanwhile is reached at the end.
	std::lock_guard lock(_Lock);
	std::vector<IThemeBehaviour*> pass = themeBehaviours;
	std::vector<IThemeBehaviour*> added;
	// Register appends newcomers to each list held here. A listener that switches the theme starts
	// a nested pass with its own list, popped before the outer walk goes on.
	runningPasses.push_back(&added);
	for (size_t i = 0; i < pass.size() + added.size(); ++i) {
		IThemeBehaviour* behaviour = i < pass.size() ? pass[i] : added[i - pass.size()];
		if (IsRegistered(behaviour)) {
			behaviour->NotifyThemeChanged(playAnim);
		}
	}
	runningPasses.pop_back();
}

void ThemeManager::UnlockTheme(Theme& theme) {
	theme.IsLocked = false;
	if (std::find(unlockedThemes.begin(), unlockedThemes.end(), theme.Id) == unlockedThemes.end()) {
		unlockedThemes.push_back(theme.Id);
	}
}

bool ThemeManager::IsLocked(const Theme& theme) const {
	// A saved unlock restores only the list, not the theme's flag, so either one is enough to
	// count as unlocked.
	return theme.IsLocked && std::find(unlockedThemes.begin(), unlockedThemes.end(), theme.Id) == unlockedThemes.end();
}

void ThemeManager::CheckLockTheme(const std::function<bool(const Theme&)>& isUnlock) {
	if (!isUnlock) {
		return;
	}
	for (const auto& theme : Themes) {
		if (!isUnlock(*theme) ||
		    std::find(unlockedThemes.begin(), unlockedThemes.end(), theme->Id) != unlockedThemes.end()) {
			continue;
		}
		Log::Info(_LogTag, "主题[" + theme->Id + "]成功解锁");
		unlockedThemes.push_back(theme->Id);
		theme->IsLocked = false;
	}
}

void ThemeManager::Register(IThemeBehaviour* behaviour) {
	if (!behaviour) {
		return;
	}
	std::lock_guard lock(_Lock);
	themeBehaviours.push_back(behaviour);
	for (std::vector<IThemeBehaviour*>* pass : runningPasses) {
		pass->push_back(behaviour);
	}
	if (_ThemeChanged) {
		behaviour->ThemeChangedBeforeRegister();
	}
}

void ThemeManager::UnRegister(IThemeBehaviour* behaviour) {
	std::lock_guard lock(_Lock);
	// A running pass still holds the pointer in its snapshot, and IsRegistered is what stops it
	// from being used; a listener has to be taken out before it is destroyed.
	std::erase(themeBehaviours, behaviour);
}

bool ThemeManager::IsRegistered(const IThemeBehaviour* behaviour) const {
	return std::find(themeBehaviours.begin(), themeBehaviours.end(), behaviour) != themeBehaviours.end();
}

nlohmann::ordered_json ThemeManager::GetSaveData() {
	nlohmann::ordered_json record = nlohmann::ordered_json::object();
	record["ActiveThemeId"] = ActiveThemeId;
	// LoadSaveData splits this on commas, so a theme id must not contain one.
	record["UnlockedThemes"] = Format::Join(unlockedThemes, ",");
	return record;
}

const std::vector<int32_t>& ThemeManager::UnlockTable() {
	static const std::vector<int32_t> table{0,    5,    15,   35,   65,   95,   135,  175,  225,  275,  325,  400,
	                                        500,  600,  700,  800,  900,  1000, 1100, 1200, 1300, 1500, 1700, 1900,
	                                        2100, 2300, 2500, 2700, 3500, 3700, 3900, 4100, 4300, 4500, 4700, 4900};
	return table;
}

void ThemeManager::AssignLevelRanges(const std::vector<std::shared_ptr<Theme>>& themes) {
	const std::vector<int32_t>& table = UnlockTable();
	int32_t start = 0;
	// Each theme starts one level after the previous one ends: 0-0, 1-5, 6-15 and so on. The 36th
	// ends at 4900, so the 37th gets 4901-5100 and the next 5101-5300. Entries must not be null.
	for (size_t i = 0; i < themes.size(); ++i) {
		Theme& theme = *themes[i];
		theme.StartLevel = start;
		if (i < table.size()) {
			theme.UnlockLevel = table[i];
			start = table[i] + 1;
		} else {
			theme.UnlockLevel = theme.StartLevel + 199;
			start += 200;
		}
		Log::Info("UIController", Format::Fill("主题:{0}(Id:{1}),起始关卡:{2},解锁关卡:{3}", theme.Name, theme.Id,
		                                       theme.StartLevel, theme.UnlockLevel));
	}
}

} // namespace Gridwell
