#pragma once

#include <memory>

namespace Gridwell {

class Theme;

// The theme the player unlocks next; rebuilt from the theme registry, never saved.
struct ThemeContext {
	bool HasSelectedTheme = false;
	std::shared_ptr<Theme> CurrentTheme;
};

} // namespace Gridwell
