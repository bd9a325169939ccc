/*
 * Passes analytics events and caught exceptions to subscribers and keeps failures away from the
 * caller. An exception thrown by an event subscriber is caught in Info and goes on to
 * ReportException, which writes the log line first and then notifies the exception subscribers. A
 * failure inside ReportException ends in the log, so reporting does not call itself again.
 */
#include "core/framework/EventLog.h"

#include "core/framework/Log.h"
#include "platform/base/Format.h"

#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>

namespace Pelkan {

namespace {

std::string Demangle(const char* name) {
	int status = 0;
	char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
	// The text is copied before the free, because __cxa_demangle allocates its result. On failure
	// the raw name is used, and freeing null does nothing.
	std::string text = status == 0 && readable != nullptr ? readable : name;
	std::free(readable);
	return text;
}

} // namespace

std::string EventLog::ExceptionText(std::exception_ptr exception) {
	if (!exception) {
		return "(no exception)";
	}
	try {
		std::rethrow_exception(exception);
	} catch (const std::exception& e) {
		// typeid sees the thrown type through the base reference, giving for example
		// "std::runtime_error: disk full".
		return Demangle(typeid(e).name()) + ": " + e.what();
	} catch (...) {
		std::type_info* type = abi::__cxa_current_exception_type();
		return type != nullptr ? Demangle(type->name()) : "unknown exception";
	}
}

void EventLog::Info(std::shared_ptr<EventEntity> entity) {
	// Checked before the null test, so a null event is dropped without a warning while nobody
	// listens.
	if (OnEvent.Empty()) {
		return;
	}
	if (!entity) {
		Log::Warn(LOG_TAG, "Info called without an event; nothing was sent");
		return;
	}
	try {
		OnEvent.Invoke(entity);
	} catch (...) {
		auto parameters = std::make_shared<EventParameters>();
		parameters->Set("Content", entity->ToString());
		ReportException(LOG_TAG, "Upload event raised exception", std::current_exception(), parameters);
	}
}

void EventLog::ReportException(std::string_view module, std::string_view title, std::exception_ptr exception,
                               std::shared_ptr<EventParameters> parameters) {
	try {
		Log::Error(module, std::string(title) + "," + ExceptionText(exception));
		if (!parameters) {
			parameters = std::make_shared<EventParameters>();
		}
		// The throw is caught below, so the report is logged but not passed on. A map that was
		// already stamped by an earlier report is refused too; pass a fresh one each time.
		for (std::string_view reserved : {"EventTime", "Module"}) {
			if (parameters->Contains(reserved)) {
				throw std::invalid_argument("parameter \"" + std::string(reserved) +
				                            "\" is reserved for the report itself; report \"" + std::string(title) +
				                            "\" dropped");
			}
		}
		parameters->Set("EventTime", Engine::Format::DateTimeText(Engine::DateTime::UtcNow()));
		parameters->Set("Module", std::string(module));
		if (!OnExceptionOccurred.Empty()) {
			OnExceptionOccurred.Invoke(std::string(title), exception, parameters);
		}
	} catch (...) {
		Log::Error(LOG_TAG, ExceptionText(std::current_exception()));
	}
}

} // namespace Pelkan
