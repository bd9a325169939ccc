#pragma once

#include "core/themes/KvButton.h"
#include "data/profile/ThemeContext.h"

#include <functional>
#include <memory>
#include <optional>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Pelkan {
class ProgressBar;
}

namespace Gridwell {

class Theme;

// One row of the theme chooser, also used by the theme reward: the theme's thumbnail and name, the
// selected border, and for a locked theme the unlock level and, when it is the pending theme, the
// progress towards it. Fields are set when the row is built. Main thread only.
class ThemeListItem : public KvButton {
public:
	using ClickAction = std::function<void(const std::shared_ptr<Theme>&)>;

	Engine::Image* themeImage = nullptr;
	Engine::Text* themeNameText = nullptr;
	Engine::Image* borderImage = nullptr;
	Engine::GameObject* lockedContainer = nullptr;
	Engine::Text* lockTipMsg = nullptr;
	Engine::GameObject* selectedBorder = nullptr;
	Pelkan::ProgressBar* progressBar = nullptr;
	std::shared_ptr<Theme> Data;

	// Fills the row; a click runs clickAction with the theme only when the theme is unlocked.
	void Initial(std::shared_ptr<Theme> theme, bool isLocked, bool isSelected, std::optional<ThemeProgress> progress,
	             ClickAction clickAction);
	using KvButton::Initial;

	// Builds a row under parent; the template of the chooser's pool.
	static Engine::GameObject* Build(Engine::GameObject* parent);
};

} // namespace Gridwell
