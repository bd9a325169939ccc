#pragma once

#include <atomic>
#include <functional>

namespace Gridwell {

// The rating plug-in as the lower layers call it. The wrapper registers itself when it is made;
// with none registered there is nothing to rate with.
class IRate {
public:
	virtual ~IRate() = default;

	// In-app rating runs the completion on the main thread when the plug-in reports back; the
	// store page runs it at once. Errors of the plug-in reach the caller.
	virtual void Do(bool inApp, std::function<void()> completion) = 0;

	static IRate* Current() { return current.load(); }
	static void SetCurrent(IRate* rate) { current.store(rate); }

private:
	static inline std::atomic<IRate*> current = nullptr;
};

} // namespace Gridwell
