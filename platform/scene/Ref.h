#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace Engine {

// A handle to a GameObject or a Component that turns absent once its target has been destroyed (at the
// end of the frame in which Destroy was called). Keep a Ref, never a raw pointer, across frames.
template <class T>
class Ref {
public:
	Ref() = default;
	Ref(std::nullptr_t) {}
	Ref(T* target) : target(target) {
		if (target) {
			life = target->LifeToken();
		}
	}
	template <class U>
	requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

	T* Get() const { return life.expired() ? nullptr : target; }
	explicit operator bool() const { return Get() != nullptr; }
	T* operator->() const { return Get(); }
	T& operator*() const { return *Get(); }

	template <class U>
	bool operator==(const Ref<U>& other) const {
		return Get() == other.Get();
	}
	bool operator==(const T* other) const { return Get() == other; }
	bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
	T* target = nullptr;
	std::weak_ptr<const void> life;
};

} // namespace Engine
