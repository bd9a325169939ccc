#pragma once

#include "play/board/BoardData.h"
#include "play/board/CreateBoardEntity.h"

#include <memory>
#include <string>
#include <vector>

namespace Gridwell {

struct BoardSize {
	int rows = 0;
	int cols = 0;

	friend bool operator==(const BoardSize&, const BoardSize&) = default;
};

// The word-search view's side of board generation: the size a request asks for and how a timed
// out or failed request is retried. The panel size is the width and height set on the grid
// panel's own rectangle. Main thread; logs under the view's tag.
class BoardSizePolicy {
public:
	// Retries a request may have before the view takes the stacked board instead.
	static constexpr int MAX_RETRY_TIMES = 5;

	enum class RetryStep {
		// The request was updated; start it again.
		Retry,
		// A tool's regeneration failed for the first time in the level: keep the board on screen.
		GiveUp,
		// Retries are used up: show CreateFallbackBoard instead.
		Fallback,
	};

	// Longest first; words of equal length keep their order.
	static std::vector<std::string> OrderForFirstBoard(const std::vector<std::string>& words);

	static BoardSize CalculateSize(const LevelData& level, const std::vector<std::string>& words, bool isFirstTime,
	                               int minRowNum, int minColNum, double panelWidth, double panelHeight);

	// Raises RetryTimes and sets the next attempt's size and time-out, as the request's kind asks.
	static RetryStep PrepareRetry(CreateBoardEntity& request, bool hasLayoutFailedInLevel, double panelWidth,
	                              double panelHeight);

	// The request's words one per column, which always clears; logs and reports the error.
	static std::shared_ptr<BoardData> CreateFallbackBoard(const CreateBoardEntity& request);

private:
	static void PrepareFirstBoardRetry(CreateBoardEntity& request, double panelWidth, double panelHeight);
	static void PrepareRenewRetry(CreateBoardEntity& request);
	static int MaxWordLength(const CreateBoardEntity& request);
	static int LevelNumber(const CreateBoardEntity& request);
};

} // namespace Gridwell
