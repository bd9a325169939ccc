#pragma once

#include "play/guide/GuideWidgetAnim.h"

namespace Gridwell {

// The finger of the level-1 tutorial: it glides along the word to swipe until hidden.
class FirstLevelGuideWidget : public GuideWidgetAnim {
public:
	void Show(const std::string& word, const std::vector<SelectableWord>& words);
	// Also hides the level-1 bubble.
	void Hide();

private:
	Engine::RoutineHandle fingerRoutine;
};

} // namespace Gridwell
