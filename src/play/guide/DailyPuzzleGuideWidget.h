#pragma once

#include "play/guide/GuideWidgetAnim.h"

namespace Gridwell {

// The finger, spyglass and overlay of the first daily puzzle's tutorial and of the daily spyglass. A word
// singled out by its selectable word cannot be swiped; Hide gives the covered tiles back.
class DailyPuzzleGuideWidget : public GuideWidgetAnim {
public:
	void ShowFingerGuideAnim(const std::vector<CellPos>& cells, bool showFinger, bool showSpyglass, bool overlay,
	                         float delay);
	void ShowFingerGuideAnim(const SelectableWord& word, bool showFinger, bool showSpyglass, bool overlay, float delay);
	void ShowSpyglassAnim(const std::vector<CellPos>& cells, const std::vector<CellPos>& hints, bool guide,
	                      bool overlay, std::function<void()> callback, float delay);
	void Hide(bool overlay, bool selectable);

private:
	void SetUp(bool showFinger, bool showSpyglass, bool overlay);

	Engine::RoutineHandle fingerRoutine;
};

} // namespace Gridwell
