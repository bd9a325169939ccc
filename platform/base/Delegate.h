#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Engine {

// A callable void(A...) that knows who it is, so a handler can be removed by naming it again.
// Bound to an object and a member function, it equals any other binding of the same object and
// member. Made from any other callable, it gets a fresh identity shared only by its copies.
template <class... A>
class Delegate {
public:
	Delegate() = default;

	Delegate(std::function<void(A...)> fn) : call(std::move(fn)) {
		if (call) {
			serial = NextSerial();
		}
	}

	template <class F>
	requires(!std::is_same_v<std::remove_cvref_t<F>, Delegate> &&
	         !std::is_same_v<std::remove_cvref_t<F>, std::function<void(A...)>> && std::is_invocable_v<F&, A...>)
	    Delegate(F&& fn)
	    : Delegate(std::function<void(A...)>(std::forward<F>(fn))) {}

	template <class T, class U>
	requires std::is_base_of_v<U, T> Delegate(T* obj, void (U::*fn)(A...)) {
		U* target = obj;
		call = [target, fn](A... args) { (target->*fn)(std::forward<A>(args)...); };
		Bind(target, fn);
	}

	template <class T, class U>
	requires std::is_base_of_v<U, T> Delegate(const T* obj, void (U::*fn)(A...) const) {
		const U* target = obj;
		call = [target, fn](A... args) { (target->*fn)(std::forward<A>(args)...); };
		Bind(target, fn);
	}

	void operator()(A... args) const {
		if (call) {
			call(std::forward<A>(args)...);
		}
	}

	explicit operator bool() const { return static_cast<bool>(call); }

	bool operator==(const Delegate& other) const {
		if (serial != other.serial) {
			return false;
		}
		if (serial != 0) {
			return true;
		}
		return object == other.object && memberType == other.memberType &&
		       std::memcmp(member, other.member, sizeof(member)) == 0;
	}

private:
	static constexpr std::size_t MEMBER_BYTES = 2 * sizeof(void*);

	static uint64_t NextSerial() {
		static std::atomic<uint64_t> counter{0};
		return ++counter;
	}

	template <class M>
	void Bind(const void* target, M fn) {
		static_assert(sizeof(M) <= MEMBER_BYTES, "member function pointer larger than expected");
		object = target;
		memberType = &typeid(M);
		std::memcpy(member, &fn, sizeof(M));
	}

	std::function<void(A...)> call;
	// Zero for member bindings (compared by object and member), unique otherwise.
	uint64_t serial = 0;
	const void* object = nullptr;
	const std::type_info* memberType = nullptr;
	unsigned char member[MEMBER_BYTES] = {};
};

template <class T, class U, class... A>
Delegate<A...> MakeDelegate(T* obj, void (U::*fn)(A...)) {
	return Delegate<A...>(obj, fn);
}

template <class T, class U, class... A>
Delegate<A...> MakeDelegate(const T* obj, void (U::*fn)(A...) const) {
	return Delegate<A...>(obj, fn);
}

} // namespace Engine
