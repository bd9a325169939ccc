#pragma once

#include "platform/base/Console.h"
#include "platform/base/Event.h"

#include <string>
#include <string_view>

namespace Engine {

// The main thread's stream of log entries: every console line written on the main thread, with the
// kind of its channel, and every exception that escaped a component hook, a routine or a frame hook,
// with the kind Exception. Entries made on other threads are not carried, so listeners live on the
// main thread alone. An entry made while the stream's listeners run is not carried again, so a
// listener may log; a listener that throws is reported on the console and the stream goes on.
class LogStream {
public:
	enum class Kind { Log, Warning, Error, Exception };

	// Message, stack trace text (each line ends with a line break; may be empty) and kind.
	using Listener = Delegate<const std::string&, const std::string&, Kind>;

	// Main thread only.
	static Event<const std::string&, const std::string&, Kind>& MainThread();

	// Writes the console line on the error channel and raises one Exception entry (not an Error one).
	// Callable from any thread; only the main thread's reports reach the stream.
	static void ReportException(std::string_view consoleLine, std::string_view message, std::string_view stackTrace);
	// Raises an entry; dropped off the main thread.
	static void Raise(std::string_view message, std::string_view stackTrace, Kind kind);
	// The console's own lines come here.
	static void ConsoleLine(Console::Channel channel, std::string_view text);

	// The thread that started the program.
	static bool IsMainThread();
};

} // namespace Engine
