#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Engine {

class RoutineScheduler;

// What a routine may wait for, as `co_await Wait::Seconds(0.5)` and so on. A wait ends at the earliest in
// the frame after it began, except Until and While, which go on at once when already satisfied.
namespace Wait {

// Seconds of game time (scaled, stops while the time scale is 0).
struct Seconds {
	explicit Seconds(double seconds) : seconds(seconds) {}
	double seconds;
};

// Seconds of real time, whatever the time scale.
struct SecondsRealtime {
	explicit SecondsRealtime(double seconds) : seconds(seconds) {}
	double seconds;
};

struct NextFrame {};

// After the frame was rendered and deferred destruction ran.
struct EndOfFrame {};

// Checked once a frame after the routines' update.
struct Until {
	explicit Until(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
	std::function<bool()> predicate;
};

struct While {
	explicit While(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
	std::function<bool()> predicate;
};

} // namespace Wait

namespace RoutineDetail {

// What the innermost running routine of a chain waits for.
struct Pending {
	enum class Kind { Nothing, GameTime, RealTime, NextFrame, EndOfFrame, Predicate };
	Kind kind = Kind::Nothing;
	double until = 0;
	int64_t frame = 0;
	int64_t endPass = 0;
	std::function<bool()> ready;
};

// One started routine with the routines it awaits; owned by the scheduler.
struct Task {
	RoutineScheduler* scheduler = nullptr;
	std::coroutine_handle<> leaf;
	Pending pending;
};

void Suspend(Task* task, std::coroutine_handle<> leaf, Pending pending);

template <class F>
concept Pollable = requires(F& f) {
	{ f.IsReady() } -> std::convertible_to<bool>;
	f.Get();
};

template <class F>
concept Completable = requires(F& f) {
	{ f.IsDone() } -> std::convertible_to<bool>;
};

} // namespace RoutineDetail

// A stepwise routine: a coroutine returning Routine that runs a little every frame. It does nothing until
// started by a scheduler (Component::StartCoroutine) or awaited by another routine, which then goes on
// when it ends. An exception leaving a started routine is logged and ends it; one leaving an awaited
// routine is rethrown in the routine awaiting it. Main thread only.
class Routine {
public:
	struct promise_type;
	using Handle = std::coroutine_handle<promise_type>;

	Routine() = default;
	explicit Routine(Handle handle) : handle(handle) {}
	Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
	Routine& operator=(Routine&& other) noexcept;
	Routine(const Routine&) = delete;
	Routine& operator=(const Routine&) = delete;
	~Routine();

	bool Valid() const { return bool(handle); }
	bool Done() const { return !handle || handle.done(); }

private:
	friend class RoutineScheduler;
	struct SuspendAwaiter;
	struct ChildAwaiter;

	Handle handle;

public:
	struct promise_type {
		RoutineDetail::Task* task = nullptr;
		std::coroutine_handle<> continuation;
		std::exception_ptr failure;

		Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
		std::suspend_always initial_suspend() noexcept { return {}; }
		auto final_suspend() noexcept {
			struct FinalAwaiter {
				bool await_ready() noexcept { return false; }
				std::coroutine_handle<> await_suspend(Handle self) noexcept {
					std::coroutine_handle<> next = self.promise().continuation;
					return next ? next : std::noop_coroutine();
				}
				void await_resume() noexcept {}
			};
			return FinalAwaiter{};
		}
		void return_void() {}
		void unhandled_exception() { failure = std::current_exception(); }

		SuspendAwaiter await_transform(Wait::Seconds wait);
		SuspendAwaiter await_transform(Wait::SecondsRealtime wait);
		SuspendAwaiter await_transform(Wait::NextFrame wait);
		SuspendAwaiter await_transform(Wait::EndOfFrame wait);
		SuspendAwaiter await_transform(Wait::Until wait);
		SuspendAwaiter await_transform(Wait::While wait);
		ChildAwaiter await_transform(Routine&& child);
		ChildAwaiter await_transform(Routine& child);

		// An async result: yields its value (or throws its failure) once it is ready.
		template <RoutineDetail::Pollable F>
		auto await_transform(F&& future);
		// Anything that tells when it is done (a pool task's handle).
		template <RoutineDetail::Completable F>
		requires(!RoutineDetail::Pollable<F>) auto await_transform(F&& job);
	};
};

struct Routine::SuspendAwaiter {
	RoutineDetail::Pending pending;
	bool ready = false;

	bool await_ready() const noexcept { return ready; }
	void await_suspend(Handle self) { RoutineDetail::Suspend(self.promise().task, self, std::move(pending)); }
	void await_resume() const noexcept {}
};

// Holds an awaited temporary itself, so its frame lives until the awaiting routine goes on.
struct Routine::ChildAwaiter {
	Routine owned;
	Routine* borrowed = nullptr;

	Routine& Child() { return borrowed ? *borrowed : owned; }
	bool await_ready() noexcept { return Child().Done(); }
	std::coroutine_handle<> await_suspend(Handle self) {
		promise_type& inner = Child().handle.promise();
		inner.task = self.promise().task;
		inner.continuation = self;
		return Child().handle;
	}
	void await_resume() {
		Handle child = Child().handle;
		if (child && child.promise().failure) {
			std::rethrow_exception(child.promise().failure);
		}
	}
};

template <RoutineDetail::Pollable F>
auto Routine::promise_type::await_transform(F&& future) {
	struct Awaiter {
		F source;
		bool await_ready() { return source.IsReady(); }
		void await_suspend(Handle self) {
			RoutineDetail::Pending pending;
			pending.kind = RoutineDetail::Pending::Kind::Predicate;
			pending.ready = [this] { return bool(source.IsReady()); };
			RoutineDetail::Suspend(self.promise().task, self, std::move(pending));
		}
		decltype(auto) await_resume() { return source.Get(); }
	};
	return Awaiter{std::forward<F>(future)};
}

template <RoutineDetail::Completable F>
requires(!RoutineDetail::Pollable<F>) auto Routine::promise_type::await_transform(F&& job) {
	struct Awaiter {
		F source;
		bool await_ready() { return source.IsDone(); }
		void await_suspend(Handle self) {
			RoutineDetail::Pending pending;
			pending.kind = RoutineDetail::Pending::Kind::Predicate;
			pending.ready = [this] { return bool(source.IsDone()); };
			RoutineDetail::Suspend(self.promise().task, self, std::move(pending));
		}
		void await_resume() {}
	};
	return Awaiter{std::forward<F>(job)};
}

} // namespace Engine
