#pragma once

#include <atomic>
#include <mutex>

namespace Pelkan {

// The base of services that are plain objects: T derives from SingleInstanceBase<T> and has a public
// constructor without arguments. The instance is made on first use and lives until the process ends.
// Instance() is safe from any thread: the first check is an acquire load, so a thread that sees the
// instance also sees it fully built; creation runs under the lock of this T, so racing threads end
// with one instance. A constructor that throws leaves the instance unset, and the next use retries.
template <class T>
class SingleInstanceBase {
public:
	static T& Instance() {
		if (T* existing = _Instance.load(std::memory_order_acquire)) {
			return *existing;
		}
		std::lock_guard lock(_Lock);
		T* existing = _Instance.load(std::memory_order_relaxed);
		if (existing == nullptr) {
			// Never deleted: other services may still use it while static objects are torn down.
			existing = new T();
			_Instance.store(existing, std::memory_order_release);
		}
		return *existing;
	}

	SingleInstanceBase(const SingleInstanceBase&) = delete;
	SingleInstanceBase& operator=(const SingleInstanceBase&) = delete;

protected:
	SingleInstanceBase() = default;
	~SingleInstanceBase() = default;

private:
	static inline std::mutex _Lock;
	static inline std::atomic<T*> _Instance{nullptr};
};

} // namespace Pelkan
