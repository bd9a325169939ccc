#pragma once

#include <string>

namespace Gridwell {

class ToolButtonUI;

// The word-search view's rules for its tool buttons and hint line: the price of each tool, which buttons
// show at a level start, and the hint's font size. Kept apart from the view so the rules read as tables.
// Main thread only.
class CrushToolButtons {
public:
	// The coin price of "Shuffle", "LettersHint" or "Search"; 0 for any other type.
	static int PriceOf(const std::string& type);
	// Sets a button to the profile's free count of its tool, or its price when none is left; never locked.
	static void Initial(ToolButtonUI* button, const std::string& type);
	// Whether a tool's button shows at a level start although no free use is left, from the player's
	// passed levels and the number of the level starting. A free use always shows it.
	static bool ShownWithoutFreeUses(const std::string& type, int passedLevel, int levelNumber);
	static bool Shown(const std::string& type, int freeUses, int passedLevel, int levelNumber);
	// The level hint's font size by its length in 16-bit units.
	static int HintFontSize(const std::string& hint);
};

} // namespace Gridwell
