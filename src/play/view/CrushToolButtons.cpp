/*
 * Maps a tool's type string to its coin price and its visibility at a level start, and a hint's
 * length to a font size. Nothing is stored here: results come from the arguments, the config and
 * the user profile.
 */
#include "play/view/CrushToolButtons.h"

#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ConfigHelper.h"
#include "play/view/ToolButtonUI.h"

namespace Gridwell {

int CrushToolButtons::PriceOf(const std::string& type) {
	const ConfigHelper& config = ConfigHelper::Instance();
	if (type == "Shuffle")
		return config.CoinCostPerShuffle();
	if (type == "LettersHint")
		return config.CoinCostPerLettersHint();
	if (type == "Search")
		return config.CoinCostPerSearch();
	return 0;
}

void CrushToolButtons::Initial(ToolButtonUI* button, const std::string& type) {
	if (button)
		button->Initial(PriceOf(type), UserInfoEx::GetFreeToolTimes(UserInfo::Instance(), type), false, false);
}

// Each tool shows on one level first, then on all: with 2 passed levels Shuffle shows only at
// level 3, with 3 at any level. LettersHint follows the same steps at 5 passed and level 6, Search
// at 8 and level 9.
bool CrushToolButtons::ShownWithoutFreeUses(const std::string& type, int passedLevel, int levelNumber) {
	if (type == "Shuffle")
		return passedLevel > 1 && (levelNumber == 3 || passedLevel > 2);
	if (type == "LettersHint")
		return passedLevel > 4 && (passedLevel > 5 || levelNumber == 6);
	if (type == "Search")
		return passedLevel > 7 && (levelNumber == 9 || passedLevel > 8);
	return false;
}

bool CrushToolButtons::Shown(const std::string& type, int freeUses, int passedLevel, int levelNumber) {
	return freeUses > 0 || ShownWithoutFreeUses(type, passedLevel, levelNumber);
}

int CrushToolButtons::HintFontSize(const std::string& hint) {
	// UTF-16 units: one per character, two for one outside the basic plane (a four-byte UTF-8 sequence).
	size_t units = 0;
	for (unsigned char byte : hint) {
		// Continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts once.
		if ((byte & 0xC0u) != 0x80u)
			++units;
		if ((byte & 0xF8u) == 0xF0u)
			++units;
	}
	if (units <= 27)
		return 60;
	if (units <= 34)
		return 50;
	if (units <= 42)
		return 40;
	return 30;
}

} // namespace Gridwell
