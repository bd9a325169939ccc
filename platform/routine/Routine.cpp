/*
 * Translates what a routine awaits into a record of what it is waiting for. The await_transform
 * overloads build a Pending condition or a child awaiter, and Suspend stores the condition in the
 * task along with the coroutine to resume. Routine itself is the sole owner of its coroutine
 * frame.
 */
#include "platform/routine/Routine.h"

#include "platform/routine/RoutineScheduler.h"
#include "platform/time/Time.h"

namespace Engine {

namespace RoutineDetail {

// Stamps the wait with the frame and end-of-frame pass in which it began; a task without a
// scheduler gets pass 0.
void Suspend(Task* task, std::coroutine_handle<> leaf, Pending pending) {
	pending.frame = Time::frameCount();
	pending.endPass = task->scheduler ? task->scheduler->EndPass() : 0;
	task->leaf = leaf;
	task->pending = std::move(pending);
}

} // namespace RoutineDetail

using Kind = RoutineDetail::Pending::Kind;

Routine& Routine::operator=(Routine&& other) noexcept {
	if (this != &other) {
		if (handle) {
			handle.destroy();
		}
		// Emptying other keeps its destructor from destroying the same frame twice.
		handle = std::exchange(other.handle, {});
	}
	return *this;
}

Routine::~Routine() {
	if (handle) {
		handle.destroy();
	}
}

Routine::SuspendAwaiter Routine::promise_type::await_transform(Wait::Seconds wait) {
	// The deadline is fixed here: 2.5 seconds awaited at time 10 ends at 12.5.
	return {{.kind = Kind::GameTime, .until = Time::time() + wait.seconds}};
}

Routine::SuspendAwaiter Routine::promise_type::await_transform(Wait::SecondsRealtime wait) {
	return {{.kind = Kind::RealTime, .until = Time::realtimeSinceStartup() + wait.seconds}};
}

Routine::SuspendAwaiter Routine::promise_type::await_transform(Wait::NextFrame) {
	return {{.kind = Kind::NextFrame}};
}

Routine::SuspendAwaiter Routine::promise_type::await_transform(Wait::EndOfFrame) {
	return {{.kind = Kind::EndOfFrame}};
}

Routine::SuspendAwaiter Routine::promise_type::await_transform(Wait::Until wait) {
	// Tested before the move below empties it; no predicate counts as done.
	bool done = !wait.predicate || wait.predicate();
	return {{.kind = Kind::Predicate, .ready = std::move(wait.predicate)}, done};
}

Routine::SuspendAwaiter Routine::promise_type::await_transform(Wait::While wait) {
	if (!wait.predicate) {
		return {{}, true};
	}
	bool done = !wait.predicate();
	auto predicate = std::move(wait.predicate);
	return {{.kind = Kind::Predicate, .ready = [predicate] { return !predicate(); }}, done};
}

// The awaiter takes ownership of a temporary child.
Routine::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
	return {std::move(child), nullptr};
}

// A named child is merely pointed to, so it must outlive the await.
Routine::ChildAwaiter Routine::promise_type::await_transform(Routine& child) {
	return {Routine(), &child};
}

} // namespace Engine
