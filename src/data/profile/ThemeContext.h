#pragma once

#include "core/themes/Theme.h"

#include <memory>

namespace Gridwell {

// How far the player is towards a theme: Done of Total levels of its range.
struct ThemeProgress {
	int Done = 0;
	int Total = 0;

	// Done / Total in 0..1; 0 for an empty range.
	float Fraction() const;
	// ⌈100 × Done / Total⌉ in whole numbers, 0..100. Worked out in integers, since the float fraction
	// times 100 lands above a whole value (11 of 20 would show 56).
	int Percent() const;
};

// The theme the player unlocks next; rebuilt from the theme registry, never saved.
struct ThemeContext {
	bool HasSelectedTheme = false;
	std::shared_ptr<Theme> CurrentTheme;

	// Those of CurrentTheme; 0 without one.
	int StartLevel() const { return CurrentTheme ? CurrentTheme->StartLevel : 0; }
	int UnlockLevel() const { return CurrentTheme ? CurrentTheme->UnlockLevel : 0; }
	// Levels passed of CurrentTheme's range [StartLevel, UnlockLevel].
	ThemeProgress Progress(int passedLevel) const {
		return {passedLevel - StartLevel() + 1, UnlockLevel() - StartLevel() + 1};
	}
};

} // namespace Gridwell
