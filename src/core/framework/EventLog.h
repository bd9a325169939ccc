#pragma once

#include "core/framework/EventEntity.h"
#include "core/framework/SingleInstanceBase.h"
#include "platform/base/Event.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace Pelkan {

// The one entry for analytics events and caught exceptions: it only hands them to its
// subscribers (the telemetry queues). Both calls run on the caller's thread, which may be a
// worker, and never throw. Subscribers are attached once on the main thread at start-up, before
// any worker reports; they must guard their own state.
class EventLog : public SingleInstanceBase<EventLog> {
public:
	// Subscribers, called in attachment order.
	Engine::Event<std::shared_ptr<EventEntity>> OnEvent;
	Engine::Event<const std::string&, std::exception_ptr, std::shared_ptr<EventParameters>> OnExceptionOccurred;

	// Passes the event to OnEvent; with no subscriber it is dropped. A throwing subscriber ends
	// the chain for this event and is itself reported.
	void Info(std::shared_ptr<EventEntity> entity);

	// Logs an error line "title,<exception text>" under the module's tag, stamps "EventTime" and
	// "Module" into the parameters (a new map when none is given; the caller's map otherwise)
	// and passes them to OnExceptionOccurred.
	void ReportException(std::string_view module, std::string_view title, std::exception_ptr exception,
	                     std::shared_ptr<EventParameters> parameters = nullptr);

	// "type: message" of a caught exception, as the error lines print it.
	static std::string ExceptionText(std::exception_ptr exception);

	static constexpr std::string_view LOG_TAG = "EventLog";
};

} // namespace Pelkan
