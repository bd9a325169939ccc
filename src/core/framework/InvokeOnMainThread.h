#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

#include <any>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace Pelkan {

// Hands work from any thread back to the main thread: Action appends under a lock, and the dispatcher
// runs everything waiting once a frame, at the end of the frame, in arrival order. The queue is taken
// out under the lock and run outside it, so an action may queue more (run in the same pass, after what
// was already waiting) and a worker never waits for a running action. Queuing never touches the scene:
// the dispatcher's object is made by the first Instance(), on the main thread at start-up; actions
// queued before that wait for it. Its object also hosts routines that must outlive their starter.
class InvokeOnMainThread : public Engine::Component {
public:
	template <class T>
	struct RunInfo {
		std::function<void(T)> Action;
		T Args;
	};

	// Any thread.
	static void Action(std::function<void(std::any)> action, std::any args = {});
	static void Action(std::function<void()> action);

	// Main thread: the dispatcher, made on first use on an object "InvokeOnMainThread".
	static InvokeOnMainThread* Instance();
	void QueueAction(std::function<void(std::any)> action, std::any args);

	// Runs every waiting action; the frame hook calls it. A failing action is logged and dropped.
	void RunActions();

protected:
	void Awake() override;
	void Update() override;
	void OnDestroy() override;

private:
	static inline Engine::Ref<InvokeOnMainThread> _Instance;
	static inline std::mutex _Lock;
	static inline std::vector<RunInfo<std::any>> actions;

	uint64_t frameHook = 0;
};

} // namespace Pelkan
