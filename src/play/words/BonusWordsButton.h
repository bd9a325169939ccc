#pragma once

#include "play/view/ToolButtonUI.h"

#include <functional>
#include <set>
#include <string>

namespace Gridwell {

// The bonus-words button of the game views. For now it only keeps what the view hands it: the count of
// the level's found bonus words and the close of the list; the list itself comes with the bonus words.
class BonusWordsButton : public ToolButtonUI {
public:
	using ToolButtonUI::Initial;
	void Initial(std::function<int()> foundCount) { FoundCount = std::move(foundCount); }
	// Opens the list of found bonus words; false while there is no list to open.
	bool OpenList(const std::set<std::string>& words, bool levelCompleted) { return false; }
	void SetParticleDown() {}

	std::function<int()> FoundCount;
	// Run when the list closes.
	std::function<void()> AfterHide;
};

} // namespace Gridwell
