#pragma once

#include "platform/base/Delegate.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

// An ordered multicast of Delegates; the same handler may be added more than once.
// Invoke calls the list as it was when the call began, so a handler may add or remove handlers
// (itself included) without disturbing the running call. Not thread safe: one owner thread.
// An exception from a handler ends that Invoke and reaches its caller.
template <class... A>
class Event {
public:
	// Returns a token for RemoveToken; an empty delegate is ignored and gets token 0.
	uint64_t Add(Delegate<A...> handler) {
		if (!handler) {
			return 0;
		}
		uint64_t token = nextToken++;
		Writable().push_back({token, std::move(handler)});
		return token;
	}

	// Removes the last occurrence of an equal delegate; nothing happens when there is none.
	void Remove(const Delegate<A...>& handler) {
		if (!entries) {
			return;
		}
		auto found = std::find_if(entries->rbegin(), entries->rend(),
		                          [&](const Entry& entry) { return entry.handler == handler; });
		if (found != entries->rend()) {
			std::ptrdiff_t index = std::distance(entries->begin(), found.base()) - 1;
			std::vector<Entry>& list = Writable();
			list.erase(list.begin() + index);
		}
	}

	// Returns whether a handler had the token.
	bool RemoveToken(uint64_t token) {
		if (!entries || token == 0) {
			return false;
		}
		auto found =
		    std::find_if(entries->begin(), entries->end(), [&](const Entry& entry) { return entry.token == token; });
		if (found == entries->end()) {
			return false;
		}
		std::ptrdiff_t index = found - entries->begin();
		std::vector<Entry>& list = Writable();
		list.erase(list.begin() + index);
		return true;
	}

	void Invoke(A... args) const {
		// Holding the list keeps it alive and unchanged: changes copy it first.
		std::shared_ptr<const std::vector<Entry>> snapshot = entries;
		if (!snapshot) {
			return;
		}
		for (const Entry& entry : *snapshot) {
			entry.handler(args...);
		}
	}

	bool Empty() const { return !entries || entries->empty(); }
	std::size_t Count() const { return entries ? entries->size() : 0; }
	void Clear() { entries.reset(); }

	Event& operator+=(Delegate<A...> handler) {
		Add(std::move(handler));
		return *this;
	}
	Event& operator-=(const Delegate<A...>& handler) {
		Remove(handler);
		return *this;
	}

private:
	struct Entry {
		uint64_t token;
		Delegate<A...> handler;
	};

	// Copy on write: a running Invoke keeps the old list.
	std::vector<Entry>& Writable() {
		if (!entries) {
			entries = std::make_shared<std::vector<Entry>>();
		} else if (entries.use_count() > 1) {
			entries = std::make_shared<std::vector<Entry>>(*entries);
		}
		return *entries;
	}

	std::shared_ptr<std::vector<Entry>> entries;
	uint64_t nextToken = 1;
};

} // namespace Engine
