#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/threading/Task.h"
#include "play/board/BoardData.h"
#include "play/board/BoardSearch.h"
#include "play/board/CreateBoardEntity.h"
#include "play/board/IBoardTaskScheduler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Gridwell {

// The state of one generation request. The pool task and the callbacks it posts share it, so it
// outlives the creator that made it; only the main thread changes it once the task runs.
struct CreateBoardContext {
	std::shared_ptr<CreateBoardEntity> Data;
	// Unique per request; names the time-out check too.
	std::string Name;
	bool IsRunning = false;
	std::shared_ptr<BoardData> ResultData;
	std::stop_source CancellationTokenSource;

	uint64_t RequestId = 0;
	double StartTime = 0;
	int TimeOut = 1;
	Engine::TaskHandle Task;
	std::shared_ptr<IBoardTaskScheduler> Scheduler;
};

// Builds the board of a request on a pool task, with a time-out and abort, and hands the result
// back on the main thread. One request is current at a time: a new one stops the old, and each
// attempt ends in at most one of OnCompleted, OnFailed or OnTimeOut, never after Abort or after
// a newer request. Every operation and callback runs on the main thread.
class BoardCreator : public Engine::Component {
public:
	// Requests.
	static void CreateBoardAsync(std::shared_ptr<CreateBoardEntity> request);
	// Stops the current request without any callback. Nothing happens when none runs.
	static void Abort();

	// The scheduler the next requests use; empty restores the engine's.
	static void SetScheduler(std::shared_ptr<IBoardTaskScheduler> scheduler);

	// State.
	static BoardCreator* ActiveCreater() { return _ActiveCreater.Get(); }

	static constexpr const char* _LogTag = "BoardCreator";

private:
	void DoWork(std::shared_ptr<CreateBoardEntity> request);
	static void OnCompleted(const std::shared_ptr<CreateBoardContext>& context, std::optional<BoardData> result);
	static void OnTimeOutCheck(const std::shared_ptr<CreateBoardContext>& context);
	static void StopWork(CreateBoardContext& context);
	static void Clear();
	static std::string MakeName(const CreateBoardEntity& request, uint64_t requestId);
	static BoardSearch::Input SearchInput(const CreateBoardEntity& request);
	static std::shared_ptr<IBoardTaskScheduler> Scheduler();

	std::shared_ptr<CreateBoardContext> _Context = std::make_shared<CreateBoardContext>();

	static inline Engine::Ref<BoardCreator> _ActiveCreater;
	static inline std::vector<Engine::Ref<BoardCreator>> _CreatorList;
	// The current request, kept apart from its creator so that Abort reaches it even when the
	// creator's object went with its scene.
	static inline std::shared_ptr<CreateBoardContext> activeContext;
	static inline std::shared_ptr<IBoardTaskScheduler> scheduler;
	static inline uint64_t lastRequestId = 0;
	// Raised by every request and every abort: a posted callback of an older attempt stays silent.
	static inline uint64_t serial = 0;
};

} // namespace Gridwell
