#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Engine {

namespace FutureDetail {

template <class T>
struct State {
	using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
	std::mutex mutex;
	std::atomic<bool> ready = false;
	std::optional<Stored> value;
	std::exception_ptr failure;
};

} // namespace FutureDetail

// The main thread's view of a result made elsewhere (a pool task, a web request). A routine awaits it
// with `co_await future`, which polls once a frame and yields the value or throws the failure.
template <class T>
class Future {
public:
	Future() = default;
	explicit Future(std::shared_ptr<FutureDetail::State<T>> state) : state(std::move(state)) {}

	// Whether a value or a failure arrived. A default-made future is never ready.
	bool IsReady() const { return state && state->ready.load(std::memory_order_acquire); }

	// The value, or the failure rethrown. Only after IsReady().
	T Get() const {
		if (!IsReady()) {
			throw std::logic_error("Future read before it was ready.");
		}
		std::lock_guard lock(state->mutex);
		if (state->failure) {
			std::rethrow_exception(state->failure);
		}
		if constexpr (!std::is_void_v<T>) {
			return *state->value;
		}
	}

private:
	std::shared_ptr<FutureDetail::State<T>> state;
};

// The producer's side; may be completed from any thread, once. A promise dropped without a result
// fails its future, so a routine awaiting it never waits for ever.
template <class T>
class Promise {
public:
	Promise() : state(std::make_shared<FutureDetail::State<T>>()) {}
	Promise(Promise&&) noexcept = default;
	Promise& operator=(Promise&&) noexcept = default;
	Promise(const Promise&) = delete;
	Promise& operator=(const Promise&) = delete;
	~Promise() {
		if (state && !state->ready.load()) {
			SetException(std::make_exception_ptr(std::runtime_error("The result was abandoned before it was set.")));
		}
	}

	Future<T> GetFuture() const { return Future<T>(state); }

	template <class... V>
	void SetValue(V&&... value) {
		std::lock_guard lock(state->mutex);
		if (state->ready.load()) {
			return;
		}
		if constexpr (std::is_void_v<T>) {
			state->value = true;
		} else {
			state->value.emplace(std::forward<V>(value)...);
		}
		state->ready.store(true, std::memory_order_release);
	}

	void SetException(std::exception_ptr failure) {
		std::lock_guard lock(state->mutex);
		if (state->ready.load()) {
			return;
		}
		state->failure = std::move(failure);
		state->ready.store(true, std::memory_order_release);
	}

private:
	std::shared_ptr<FutureDetail::State<T>> state;
};

} // namespace Engine
