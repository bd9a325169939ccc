#pragma once

#include "core/framework/SingletonComponent.h"
#include "core/themes/IThemeBehaviour.h"
#include "core/themes/Theme.h"
#include "data/save/ISaveable.h"
#include "platform/base/Event.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Gridwell {

// The registry of themes, a scene singleton and the save participant "ThemeManager": the catalogue in
// SortIndex order, the active theme and its element map, the unlocked set, and the theme listeners,
// told of every activation in registration order. The catalogue (themes, commonItems) is set before
// Initial. Main thread only; the listener lock is re-entrant, so a listener may register or unregister
// listeners from its own notification.
class ThemeManager : public Pelkan::SingletonComponent<ThemeManager>, public Pelkan::ISaveable {
public:
	// Catalogue as set on the component.
	std::vector<std::shared_ptr<Theme>> themes;
	std::vector<CommonThemItems> commonItems;

	// State, filled by Initial.
	// The catalogue ordered by SortIndex.
	std::vector<std::shared_ptr<Theme>> Themes;
	// Unlocked theme ids in the order they were added.
	std::vector<std::string> unlockedThemes;
	// Registered listeners; one registered twice stands twice.
	std::vector<IThemeBehaviour*> themeBehaviours;
	std::string ActiveThemeId;
	bool IsInitialized = false;
	// Raised once, at the end of Initial.
	Engine::Event<> OnInitializeCompleted;

	// Start-up: loads the catalogue and the saved state and activates the saved or default theme; once.
	void Initial();

	// Themes.
	std::shared_ptr<Theme> DefaultTheme() const;
	std::shared_ptr<Theme> ActiveTheme() const;
	int UnlockThemesCount() const { return static_cast<int>(unlockedThemes.size()); }
	// The active theme's skin for an element id, or null (logged); the caller keeps its look.
	std::shared_ptr<SkinElement> GetSkin(const std::string& id) const;
	// Makes a theme active and notifies the listeners; neither checks the lock nor saves.
	void SetActiveTheme(const std::string& themeId, bool playAnim);
	void SetActiveTheme(const std::shared_ptr<Theme>& theme, bool playAnim);

	// Locks.
	void UnlockTheme(Theme& theme);
	bool IsLocked(const Theme& theme) const;
	// Unlocks, with a log line each, the themes the predicate accepts that are not unlocked yet.
	void CheckLockTheme(const std::function<bool(const Theme&)>& isUnlock);

	// Listeners. A listener registering after the first activation is styled at once.
	void Register(IThemeBehaviour* behaviour);
	// Removes every occurrence.
	void UnRegister(IThemeBehaviour* behaviour);

	// Saving.
	std::string SaveId() const override { return std::string(_LogTag); }
	nlohmann::ordered_json GetSaveData() override;

	// Gives every theme its level range from the unlock table (the UI controller calls this once the
	// registry is initialised): the first 36 themes end at the table's levels, later ones span 200 levels.
	static void AssignLevelRanges(const std::vector<std::shared_ptr<Theme>>& themes);
	static const std::vector<int32_t>& UnlockTable();

	static constexpr std::string_view _LogTag = "ThemeManager";

private:
	void LoadThemes();
	bool LoadSaveData();
	bool IsRegistered(const IThemeBehaviour* behaviour) const;

	std::map<std::string, std::shared_ptr<Theme>> _ThemeDic;
	std::map<std::string, ThemeItem> _ThemeItems;
	std::map<std::string, std::vector<ThemeItem>> _CommonItems;
	mutable std::recursive_mutex _Lock;
	bool _ThemeChanged = false;
	// Listeners registered while a notification pass runs, per running pass (passes may nest).
	std::vector<std::vector<IThemeBehaviour*>*> runningPasses;
};

// Themes a control built in code: its creation hook ran before it had an element id, so it did not join
// the registry then and joins it here, and the active theme restyles it from the next theme switch on (the first at
// start-up).
template <class T>
T* Skinned(T* widget, const std::string& skinId) {
	widget->skinId = skinId;
	if (ThemeManager* themes = ThemeManager::Instance())
		themes->Register(widget);
	return widget;
}

} // namespace Gridwell
