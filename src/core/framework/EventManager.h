#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "platform/base/Args.h"
#include "platform/base/Event.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Pelkan {

// The synchronous event bus: SendEvent runs every handler of an id at once, in registration order,
// each with the same array. Main thread only, no lock; worker results come through the dispatcher.
// A handler may register, remove or send while a send runs: the running send keeps the handler list
// it started with. A handler's exception ends the send and reaches the sender.
class EventManager : public SingleInstanceBase<EventManager> {
public:
	using EventHandler = Engine::Delegate<const Engine::Args&>;

	// Registration. The same handler registered twice runs twice. A handler bound to an object and a
	// member is removed by naming it again; any other callable by the returned token.
	uint64_t RegisterEventHandler(std::string_view eventId, EventHandler eventHandler);
	// Removes the last occurrence; a handler that is not there changes nothing.
	void UnRegisterEventHandler(std::string_view eventId, const EventHandler& eventHandler);
	void UnRegisterEventHandler(std::string_view eventId, uint64_t token);

	// Sending. Senders that carry nothing pass an empty array.
	void SendEvent(std::string_view eventId, const Engine::Args& data = {});
	std::size_t HandlerCount(std::string_view eventId) const {
		auto found = _EventHandlers.find(eventId);
		return found == _EventHandlers.end() ? 0 : found->second.Count();
	}

private:
	// An id whose last handler left keeps its (empty) entry.
	std::map<std::string, Engine::Event<const Engine::Args&>, std::less<>> _EventHandlers;
	const std::string _LogTag = "EventManager";
};

} // namespace Pelkan
