#pragma once

#include "play/wheel/LetterWheel.h"

#include <vector>

namespace Gridwell {

// The values the quotes screen is laid out with, in one place: the wheel's pick radius and its sizes by
// letter count, and the spacings of the sentence board. The builder of the screen applies them.
struct QuotesTunables {
	// How near (canvas units) the finger must come to a letter's centre to pick it.
	static constexpr float SELECT_THRESHOLD = 75;
	static constexpr float WHEEL_LINE_THICKNESS = 14;
	// Letter scale and wheel size by the number of letters; more letters, smaller letters on a wider wheel.
	static std::vector<LetterWheel::ScaleInfo> WheelScaleInfos() {
		return {{2, 0.6f, 520},  {3, 0.6f, 560}, {4, 0.55f, 600}, {5, 0.5f, 640},  {6, 0.45f, 660},
		        {7, 0.42f, 680}, {8, 0.4f, 700}, {9, 0.36f, 720}, {10, 0.34f, 740}};
	}
	// Sentence board: gap between tiles in a row, the word space, and the gap between rows.
	static constexpr float SPACE_BETWEEN_WORDS = 0;
	static constexpr float SPACER_WIDTH = 15;
	static constexpr float SPACE_BETWEEN_ROWS = 5;
	static constexpr float SENTENCE_MAX_WIDTH = 1000;
	// The first level's guide: lines of dots between the letters it traces.
	static constexpr int GUIDE_LINES = 3;
	static constexpr int GUIDE_POINTS_PER_LINE = 3;
};

} // namespace Gridwell
