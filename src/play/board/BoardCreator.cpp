#include "play/board/BoardCreator.h"

#include "core/framework/Log.h"
#include "platform/base/DateTime.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "play/board/EngineBoardScheduler.h"

#include <utility>

namespace Gridwell {

namespace {

void Info(const std::string& message) {
	Pelkan::Log::Info(BoardCreator::_LogTag, message);
}

} // namespace

void BoardCreator::CreateBoardAsync(std::shared_ptr<CreateBoardEntity> request) {
	if (!request) {
		Pelkan::Log::Error(_LogTag, "A board was asked for without a request.");
		return;
	}
	++serial;
	if (activeContext) {
		StopWork(*activeContext);
	}
	Clear();
	Engine::GameObject* worker = Engine::GameObject::Create("worker");
	BoardCreator* creator = worker ? worker->AddComponent<BoardCreator>() : nullptr;
	if (!creator) {
		// Without a scene there is no worker; the caller's failure path keeps the level playable.
		Pelkan::Log::Error(_LogTag, "No scene to host the board generator; the request fails.");
		_ActiveCreater = Engine::Ref<BoardCreator>();
		activeContext.reset();
		if (request->OnFailed) {
			uint64_t postedSerial = serial;
			Scheduler()->Post([request, postedSerial] {
				if (postedSerial == serial) {
					request->OnFailed(request);
				}
			});
		}
		return;
	}
	_CreatorList.push_back(Engine::Ref<BoardCreator>(creator));
	_ActiveCreater = Engine::Ref<BoardCreator>(creator);
	creator->DoWork(std::move(request));
}

void BoardCreator::Abort() {
	++serial;
	if (activeContext) {
		StopWork(*activeContext);
	}
	activeContext.reset();
	_ActiveCreater = Engine::Ref<BoardCreator>();
}

void BoardCreator::SetScheduler(std::shared_ptr<IBoardTaskScheduler> replacement) {
	scheduler = std::move(replacement);
}

std::shared_ptr<IBoardTaskScheduler> BoardCreator::Scheduler() {
	if (!scheduler) {
		scheduler = std::make_shared<EngineBoardScheduler>();
	}
	return scheduler;
}

void BoardCreator::DoWork(std::shared_ptr<CreateBoardEntity> request) {
	// A fresh context per attempt: whatever an older attempt's task still holds stays its own.
	auto context = std::make_shared<CreateBoardContext>();
	_Context = context;
	activeContext = context;
	context->RequestId = ++lastRequestId;
	context->IsRunning = true;
	context->Name = MakeName(*request, context->RequestId);
	context->Data = request;
	context->TimeOut = request->TimeOut;
	context->Scheduler = Scheduler();
	Info("正在生成布局,最优行数:" + std::to_string(request->Rows) + ",最优列数:" + std::to_string(request->Cols) +
	     ",超时时间:" + std::to_string(request->TimeOut) + "s");

	// The worker gets copies of what it reads, so the caller may change the request for a retry.
	BoardSearch::Input input = SearchInput(*request);
	std::stop_token token = context->CancellationTokenSource.get_token();
	std::string name = context->Name;
	std::shared_ptr<IBoardTaskScheduler> poster = context->Scheduler;
	context->StartTime = poster->Now();
	// The check is registered before the task starts, so the scheduler knows the attempt before any of
	// its posts can arrive.
	poster->AddRepeating(context->Name, [context] { OnTimeOutCheck(context); });
	Engine::TaskHandleOf<std::optional<BoardData>> task = Engine::Task::Run<std::optional<BoardData>>(
	    [input = std::move(input), token](std::stop_token) { return BoardSearch::Create(input, token); }, name);
	context->Task = task;
	task.Then([context, token, name, poster](std::optional<std::optional<BoardData>> result, std::exception_ptr error) {
		// Pool thread: nothing shared is touched here; the bookkeeping waits for the main thread.
		if (token.stop_requested()) {
			Info("生成布局[" + name + "]操作被取消");
			// The request and its callbacks belong to the main thread, so the last hold on them is let go there.
			poster->Post([context] {});
			return;
		}
		std::optional<BoardData> board = result && !error ? std::move(*result) : std::nullopt;
		poster->Post([context, board = std::move(board)]() mutable { OnCompleted(context, std::move(board)); });
	});
}

void BoardCreator::OnCompleted(const std::shared_ptr<CreateBoardContext>& context, std::optional<BoardData> result) {
	// Stopped, timed out or replaced after the search had already finished: stay silent.
	if (!context->IsRunning) {
		Info("生成布局[" + context->Name + "]操作被取消");
		return;
	}
	context->IsRunning = false;
	// A finishing request clears only its own place; a newer request never gets here running.
	if (activeContext == context) {
		activeContext.reset();
		_ActiveCreater = Engine::Ref<BoardCreator>();
	}
	Info("生成布局完成");
	context->Scheduler->Remove(context->Name);
	const std::shared_ptr<CreateBoardEntity>& request = context->Data;
	if (result) {
		context->ResultData = std::make_shared<BoardData>(std::move(*result));
		if (request->OnCompleted) {
			request->OnCompleted(context->ResultData, request->RetryTimes);
		}
	} else if (request->OnFailed) {
		request->OnFailed(request);
	}
}

void BoardCreator::OnTimeOutCheck(const std::shared_ptr<CreateBoardContext>& context) {
	if (!context->IsRunning) {
		context->Scheduler->Remove(context->Name);
		return;
	}
	// Measured on the monotonic clock: a change of the wall clock neither ends nor stretches it.
	if (context->Scheduler->Now() - context->StartTime <= context->TimeOut) {
		return;
	}
	Info("任务[" + context->Name + "]超时");
	StopWork(*context);
	if (context->Data->OnTimeOut) {
		uint64_t postedSerial = serial;
		context->Scheduler->Post([context, postedSerial] {
			if (postedSerial == serial) {
				context->Data->OnTimeOut(context->Data);
			}
		});
	}
}

void BoardCreator::StopWork(CreateBoardContext& context) {
	if (!context.IsRunning) {
		return;
	}
	Info("终止任务[" + context.Name + "]");
	context.IsRunning = false;
	context.CancellationTokenSource.request_stop();
	context.Task.Cancel();
	context.Scheduler->Remove(context.Name);
}

void BoardCreator::Clear() {
	for (auto it = _CreatorList.rbegin(); it != _CreatorList.rend(); ++it) {
		if (BoardCreator* creator = it->Get()) {
			Engine::GameObject::Destroy(creator->gameObject());
		}
	}
	_CreatorList.clear();
}

std::string BoardCreator::MakeName(const CreateBoardEntity& request, uint64_t requestId) {
	int level = request.LevelData ? request.LevelData->GameLevelNumber : 0;
	std::string stamp = Engine::Format::DateTimeText(Engine::DateTime::UtcNow(), "yyMMddHHmmss");
	std::string name = request.IsAutoCreate ? "创建关卡" + std::to_string(level) + "布局_" + stamp
	                                        : "更新关卡" + std::to_string(level) + "布局_" + stamp;
	// The second alone repeats when a retry starts within it; the request number never does.
	return name + "#" + std::to_string(requestId);
}

BoardSearch::Input BoardCreator::SearchInput(const CreateBoardEntity& request) {
	BoardSearch::Input input;
	for (const std::string& word : request.Words) {
		input.words.push_back(BoardData::ToBoardWord(word));
	}
	input.rows = request.Rows;
	input.cols = request.Cols;
	input.seed = request.Seed;
	input.isFirstTime = request.IsFirstTime;
	return input;
}

} // namespace Gridwell
