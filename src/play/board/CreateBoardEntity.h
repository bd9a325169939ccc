#pragma once

#include "data/levels/LevelData.h"
#include "play/board/BoardData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gridwell {

// One board-generation request. Made by the caller and updated by its retry policy, which may
// pass the same record again; the generator copies what its worker reads when the attempt
// starts, so changing the record afterwards never reaches a running search. Callbacks run on
// the main thread.
struct CreateBoardEntity {
	bool IsFirstTime = true;
	bool IsAutoCreate = true;
	std::shared_ptr<Gridwell::LevelData> LevelData;
	// Upper case, in placement order.
	std::vector<std::string> Words;
	int Rows = 0;
	int Cols = 0;
	// 0 seeds from the clock.
	int32_t Seed = 0;
	int RetryTimes = 0;
	// Seconds allowed for one attempt.
	int TimeOut = 1;

	std::function<void(std::shared_ptr<BoardData>, int)> OnCompleted;
	std::function<void(std::shared_ptr<CreateBoardEntity>)> OnFailed;
	std::function<void(std::shared_ptr<CreateBoardEntity>)> OnTimeOut;
};

} // namespace Gridwell
