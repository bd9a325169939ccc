/*
 * Keeps one handler list per event id and runs that list when the id is sent. The first
 * registration creates the list, and removal empties it but leaves the map entry, so sending must
 * treat an empty list like a missing one. Lookups take the string_view directly thanks to the
 * map's transparent comparison.
 */
#include "core/framework/EventManager.h"

#include "core/framework/Log.h"

namespace Pelkan {

uint64_t EventManager::RegisterEventHandler(std::string_view eventId, EventHandler eventHandler) {
	Log::DebugLog(_LogTag, "Register event [" + std::string(eventId) + "]");
	auto entry = _EventHandlers.find(eventId);
	if (entry == _EventHandlers.end()) {
		entry = _EventHandlers.emplace(std::string(eventId), Engine::Event<const Engine::Args&>()).first;
	}
	// The token comes from this id's list, so removal must name the same id along with it.
	return entry->second.Add(std::move(eventHandler));
}

void EventManager::UnRegisterEventHandler(std::string_view eventId, const EventHandler& eventHandler) {
	auto entry = _EventHandlers.find(eventId);
	if (entry == _EventHandlers.end()) {
		// Removal never creates an entry, so an unknown id leaves the map unchanged.
		return;
	}
	Log::DebugLog(_LogTag, "Unregister event [" + std::string(eventId) + "]");
	entry->second.Remove(eventHandler);
}

void EventManager::UnRegisterEventHandler(std::string_view eventId, uint64_t token) {
	auto entry = _EventHandlers.find(eventId);
	if (entry == _EventHandlers.end()) {
		return;
	}
	Log::DebugLog(_LogTag, "Unregister event [" + std::string(eventId) + "]");
	entry->second.RemoveToken(token);
}

void EventManager::SendEvent(std::string_view eventId, const Engine::Args& data) {
	auto entry = _EventHandlers.find(eventId);
	if (entry == _EventHandlers.end() || entry->second.Empty()) {
		Log::DebugLog(_LogTag, "Event [" + std::string(eventId) + "] no listener");
		return;
	}
	Log::DebugLog(_LogTag, "Activation event [" + std::string(eventId) + "]");
	// Invoke runs a snapshot, and map entries never move or go away, so handlers may change the bus.
	entry->second.Invoke(data);
}

} // namespace Pelkan
