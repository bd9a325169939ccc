#pragma once

#include "platform/routine/Routine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class RoutineScheduler;

// Names a started routine. Empty when the start was refused; IsRunning() turns false when the routine
// ends, fails or is stopped.
class RoutineHandle {
public:
	RoutineHandle() = default;
	bool IsRunning() const;
	explicit operator bool() const { return IsRunning(); }
	bool operator==(const RoutineHandle& other) const {
		return !entry.owner_before(other.entry) && !other.entry.owner_before(entry);
	}

private:
	friend class RoutineScheduler;
	struct Entry;
	explicit RoutineHandle(std::weak_ptr<Entry> entry) : entry(std::move(entry)) {}
	std::weak_ptr<Entry> entry;
};

// Runs started routines: each frame the App resumes those whose waits ended, once after the update
// (RunFrame) and once at the very end of the frame (RunEndOfFrame). A routine runs to its first wait
// inside Start. Stopping a routine from inside itself takes effect when it next suspends. Main thread only.
class RoutineScheduler {
public:
	RoutineScheduler() = default;
	~RoutineScheduler();
	RoutineScheduler(const RoutineScheduler&) = delete;
	RoutineScheduler& operator=(const RoutineScheduler&) = delete;

	// Starting and stopping. The owner is only a key for StopOwnedBy (a component, say).
	RoutineHandle Start(Routine routine, const void* owner = nullptr);
	void Stop(const RoutineHandle& handle);
	// Only when the routine was started for this owner.
	void Stop(const RoutineHandle& handle, const void* owner);
	void StopOwnedBy(const void* owner);
	void StopAll();
	bool IsRunningFor(const void* owner) const;

	// Frame phases.
	void RunFrame();
	void RunEndOfFrame();

	int64_t EndPass() const { return endPass; }

private:
	using Entry = RoutineHandle::Entry;

	void Resume(const std::shared_ptr<Entry>& entry);
	void Finish(Entry& entry);
	void Sweep();

	std::vector<std::shared_ptr<Entry>> entries;
	int64_t endPass = 0;
	int walking = 0;
};

struct RoutineHandle::Entry {
	Routine routine;
	RoutineDetail::Task task;
	const void* owner = nullptr;
	bool running = false;
	bool finished = false;
};

} // namespace Engine
