/*
 * Passes log entries to listeners on the main thread. Console lines enter through ConsoleLine and
 * exceptions through ReportException; both end in Raise, which decides whether an entry is
 * delivered. A per-thread flag held by QuietScope stops lines written during delivery from coming
 * back as new entries.
 */
#include "platform/base/LogStream.h"

#include <exception>
#include <thread>

namespace Engine {

namespace {

// Set during static initialisation, which runs on the thread that starts the program.
const std::thread::id MAIN_THREAD = std::this_thread::get_id();

// Set while listeners run, and while an exception's console line is written.
thread_local bool quiet = false;

class QuietScope {
public:
	// Saves the old value so that a nested scope does not end the quiet of the outer one.
	QuietScope() : previous(quiet) { quiet = true; }
	~QuietScope() { quiet = previous; }
	QuietScope(const QuietScope&) = delete;
	QuietScope& operator=(const QuietScope&) = delete;

private:
	bool previous;
};

LogStream::Kind KindOf(Console::Channel channel) {
	switch (channel) {
	case Console::Channel::Warning:
		return LogStream::Kind::Warning;
	case Console::Channel::Error:
		return LogStream::Kind::Error;
	case Console::Channel::Log:
		break;
	}
	return LogStream::Kind::Log;
}

} // namespace

Event<const std::string&, const std::string&, LogStream::Kind>& LogStream::MainThread() {
	static Event<const std::string&, const std::string&, Kind> stream;
	return stream;
}

bool LogStream::IsMainThread() {
	return std::this_thread::get_id() == MAIN_THREAD;
}

void LogStream::Raise(std::string_view message, std::string_view stackTrace, Kind kind) {
	// The thread test comes before the listener test, so other threads do not touch the event
	// here.
	if (quiet || !IsMainThread() || MainThread().Empty()) {
		return;
	}
	QuietScope scope;
	try {
		MainThread().Invoke(std::string(message), std::string(stackTrace), kind);
	} catch (const std::exception& error) {
		// The scope is still active, so this line does not return to the listener that threw.
		Console::Error(std::string("LogStream: a listener threw: ") + error.what());
	} catch (...) {
		Console::Error("LogStream: a listener threw an unknown exception.");
	}
}

void LogStream::ReportException(std::string_view consoleLine, std::string_view message, std::string_view stackTrace) {
	{
		// Keeps the console line from also arriving as an Error entry. The scope must close before
		// Raise, which would otherwise drop the exception.
		QuietScope scope;
		Console::Error(consoleLine);
	}
	Raise(message, stackTrace, Kind::Exception);
}

void LogStream::ConsoleLine(Console::Channel channel, std::string_view text) {
	Raise(text, {}, KindOf(channel));
}

} // namespace Engine
