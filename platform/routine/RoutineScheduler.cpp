/*
 * Drives coroutines in step with the frame loop. Start wraps a routine in a shared entry and
 * resumes it at once; RunFrame and RunEndOfFrame then walk the list and hand each entry whose wait
 * is over to Resume. Every ending goes through Finish, and Sweep drops ended entries from the
 * list, but not while a walk is under way, so the walks can use plain indices although resumed
 * routines may start or stop others.
 */
#include "platform/routine/RoutineScheduler.h"

#include "platform/base/Console.h"
#include "platform/base/LogStream.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <string>

namespace Engine {

namespace {

// Frame steps summed in floating point fall a hair short of round figures; a wait of 1 s stepped by
// 0.1 s must still end on the tenth frame.
constexpr double TIME_TOLERANCE = 1e-9;

// Rethrowing is how the held exception's type is reached; failure must not be null.
std::string Describe(const std::exception_ptr& failure) {
	try {
		std::rethrow_exception(failure);
	} catch (const std::exception& error) {
		return error.what();
	} catch (...) {
		return "an exception that is not a std::exception";
	}
}

} // namespace

using Kind = RoutineDetail::Pending::Kind;

bool RoutineHandle::IsRunning() const {
	std::shared_ptr<Entry> locked = entry.lock();
	return locked && !locked->finished;
}

RoutineScheduler::~RoutineScheduler() {
	StopAll();
}

RoutineHandle RoutineScheduler::Start(Routine routine, const void* owner) {
	if (!routine.Valid() || routine.Done()) {
		Console::Warning("RoutineScheduler: a routine that is empty or already ended was not started.");
		return {};
	}
	auto entry = std::make_shared<Entry>();
	entry->routine = std::move(routine);
	entry->owner = owner;
	entry->task.scheduler = this;
	entry->task.leaf = entry->routine.handle;
	// The entry lives on the heap, so this pointer holds when the list grows. Awaited routines
	// copy it, which makes the whole chain report its waits to this one task.
	entry->routine.handle.promise().task = &entry->task;
	// Listed before the first step, so a routine that calls StopOwnedBy for its own owner there is
	// found.
	entries.push_back(entry);
	Resume(entry);
	return RoutineHandle(entry);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
	std::shared_ptr<Entry> entry = handle.entry.lock();
	if (!entry || entry->finished || entry->task.scheduler != this) {
		return;
	}
	Finish(*entry);
}

void RoutineScheduler::Stop(const RoutineHandle& handle, const void* owner) {
	std::shared_ptr<Entry> entry = handle.entry.lock();
	if (entry && entry->owner == owner) {
		Stop(handle);
	}
}

void RoutineScheduler::StopOwnedBy(const void* owner) {
	// Null is the key of routines started without an owner; going on would stop them all.
	if (!owner) {
		return;
	}
	// A copy: destroying a frame runs its destructors, which may start or stop routines.
	std::vector<std::shared_ptr<Entry>> owned;
	for (const auto& entry : entries) {
		if (entry->owner == owner && !entry->finished) {
			owned.push_back(entry);
		}
	}
	for (const auto& entry : owned) {
		Finish(*entry);
	}
	Sweep();
}

void RoutineScheduler::StopAll() {
	// Finish sweeps the list, so the loop needs its own copy.
	std::vector<std::shared_ptr<Entry>> all = entries;
	for (const auto& entry : all) {
		Finish(*entry);
	}
	Sweep();
}

bool RoutineScheduler::IsRunningFor(const void* owner) const {
	return std::any_of(entries.begin(), entries.end(),
	                   [owner](const auto& entry) { return entry->owner == owner && !entry->finished; });
}

void RoutineScheduler::RunFrame() {
	++walking;
	const int64_t frame = Time::frameCount();
	// Routines started during this pass wait for the next one.
	const size_t count = entries.size();
	for (size_t i = 0; i < count; ++i) {
		std::shared_ptr<Entry> entry = entries[i];
		if (entry->finished || entry->running) {
			continue;
		}
		const RoutineDetail::Pending& pending = entry->task.pending;
		// A wait with frame 7 is passed over while the count is 7 and examined from 8 on.
		if (pending.kind == Kind::EndOfFrame || frame <= pending.frame) {
			continue;
		}
		bool due = false;
		try {
			switch (pending.kind) {
			case Kind::GameTime:
				due = Time::time() + TIME_TOLERANCE >= pending.until;
				break;
			case Kind::RealTime:
				due = Time::realtimeSinceStartup() + TIME_TOLERANCE >= pending.until;
				break;
			case Kind::Predicate:
				// Calling an empty std::function would throw, so a missing predicate counts as
				// satisfied.
				due = !pending.ready || pending.ready();
				break;
			case Kind::Nothing:
			case Kind::NextFrame:
			case Kind::EndOfFrame:
				due = true;
				break;
			}
		} catch (...) {
			const std::string reason = Describe(std::current_exception());
			LogStream::ReportException("Routine stopped: its wait condition threw " + reason, reason,
			                           "at a routine's wait condition\n");
			Finish(*entry);
			continue;
		}
		if (due) {
			Resume(entry);
		}
	}
	--walking;
	Sweep();
}

void RoutineScheduler::RunEndOfFrame() {
	++walking;
	++endPass;
	const size_t count = entries.size();
	for (size_t i = 0; i < count; ++i) {
		std::shared_ptr<Entry> entry = entries[i];
		// With endPass raised from 4 to 5, a wait marked 4 resumes here; one marked 5 during this
		// walk stays for the next.
		if (!entry->finished && !entry->running && entry->task.pending.kind == Kind::EndOfFrame &&
		    entry->task.pending.endPass < endPass) {
			Resume(entry);
		}
	}
	--walking;
	Sweep();
}

void RoutineScheduler::Resume(const std::shared_ptr<Entry>& entry) {
	// Cleared first, because the resumed code stores its next wait here, and a predicate may point
	// into the frame that is about to move on.
	entry->task.pending = {};
	entry->running = true;
	entry->task.leaf.resume();
	entry->running = false;
	if (entry->finished) {
		// Stopped from inside itself: the frames could not be destroyed while they ran.
		entry->routine = Routine();
		return;
	}
	// A failure in an awaited routine is rethrown in the one awaiting it, so only the outermost
	// promise tells whether it went unhandled.
	Routine::Handle top = entry->routine.handle;
	if (top.done()) {
		if (top.promise().failure) {
			const std::string reason = Describe(top.promise().failure);
			LogStream::ReportException("Routine stopped by an exception: " + reason, reason, "at a routine\n");
		}
		Finish(*entry);
	}
}

void RoutineScheduler::Finish(Entry& entry) {
	entry.finished = true;
	if (!entry.running) {
		// Moved out first, so a destructor that reaches this scheduler sees the entry already ended.
		Routine frames = std::move(entry.routine);
	}
	Sweep();
}

void RoutineScheduler::Sweep() {
	if (walking > 0) {
		return;
	}
	std::erase_if(entries, [](const auto& entry) { return entry->finished && !entry->running; });
}

} // namespace Engine
