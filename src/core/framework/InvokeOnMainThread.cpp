/*
 * Collects callbacks from worker threads in one static, mutex-guarded list and runs them on the
 * main thread. Both Action overloads and QueueAction end in the same push, and RunActions drains
 * the list from the end-of-frame hook that Awake installs, or from Update when there is no hook.
 * The list is static while the hook belongs to one component, so entries queued with no dispatcher
 * alive stay until one drains them.
 */
#include "core/framework/InvokeOnMainThread.h"

#include "core/framework/Log.h"
#include "platform/app/App.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TypeName.h"

#include <exception>
#include <functional>

namespace Pelkan {

namespace {

const char* LOG_TAG = "InvokeOnMainThread";

// Rethrows the exception in flight to learn its type, so it may be called only from inside a catch
// block; with no current exception, the bare throw ends the process.
std::string FailureText() {
	try {
		throw;
	} catch (const std::exception& error) {
		return Engine::TypeNameOf(typeid(error), true) + ": " + error.what();
	} catch (...) {
		return "an exception that is not a std::exception";
	}
}

} // namespace

void InvokeOnMainThread::Action(std::function<void(std::any)> action, std::any args) {
	std::lock_guard lock(_Lock);
	actions.push_back({std::move(action), std::move(args)});
}

void InvokeOnMainThread::Action(std::function<void()> action) {
	// An empty action stays empty, so the drain reports it like any other.
	std::function<void(std::any)> wrapped;
	if (action) {
		wrapped = [action = std::move(action)](std::any) { action(); };
	}
	Action(std::move(wrapped), {});
}

InvokeOnMainThread* InvokeOnMainThread::Instance() {
	if (!_Instance) {
		if (Engine::GameObject* host = Engine::GameObject::Create("InvokeOnMainThread")) {
			_Instance = host->AddComponent<InvokeOnMainThread>();
		}
	}
	return _Instance.Get();
}

void InvokeOnMainThread::QueueAction(std::function<void(std::any)> action, std::any args) {
	Action(std::move(action), std::move(args));
}

void InvokeOnMainThread::Awake() {
	_Instance = gameObject()->GetComponent<InvokeOnMainThread>();
	if (Engine::App* app = Engine::App::Current()) {
		frameHook = app->AddFrameHook(Engine::App::Phase::EndOfFrame, [this] { RunActions(); });
	}
}

void InvokeOnMainThread::Update() {
	// A scene driven without an App has no end-of-frame hook; the update pass drains instead.
	if (frameHook == 0) {
		RunActions();
	}
}

void InvokeOnMainThread::OnDestroy() {
	if (Engine::App* app = Engine::App::Current(); app && frameHook != 0) {
		app->RemoveFrameHook(frameHook);
	}
	frameHook = 0;
}

void InvokeOnMainThread::RunActions() {
	for (;;) {
		std::vector<RunInfo<std::any>> batch;
		{
			std::lock_guard lock(_Lock);
			batch.swap(actions);
		}
		// The loop ends only when a swap brings back nothing, so work queued by a running action
		// forms the next batch of this same call.
		if (batch.empty()) {
			return;
		}
		for (RunInfo<std::any>& info : batch) {
			// The try sits inside the loop so that a failure costs one action and the rest of the
			// batch still runs.
			try {
				if (!info.Action) {
					throw std::bad_function_call();
				}
				info.Action(std::move(info.Args));
			} catch (...) {
				Log::Error(LOG_TAG, Engine::Format::Fill("主线程执行出错,{0}", FailureText()));
			}
		}
	}
}

} // namespace Pelkan
