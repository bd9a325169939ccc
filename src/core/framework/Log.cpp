/*
 * Filters log lines by a process-wide threshold and passes the rest to the engine console. The
 * four level methods differ only in the level, channel and prefix they give to Write, which does
 * the comparison and builds the text.
 */
#include "core/framework/Log.h"

#include "platform/base/Console.h"

#include <atomic>
#include <string>

namespace Pelkan {

namespace {

std::atomic<int>& Threshold() {
	// Built on the first call, so a line logged during another file's static initialization still
	// finds a threshold.
	static std::atomic<int> level{LogType::Info.Level};
	return level;
}

void Write(const LogType& type, Engine::Console::Channel channel, std::string_view prefix, std::string_view tag,
           std::string_view message) {
	// With the threshold at Info (8), a Warning (4) passes because 8 < 4 is false, while Debug
	// (16) is dropped.
	if (Threshold().load(std::memory_order_relaxed) < type.Level) {
		return;
	}
	try {
		std::string line;
		line.reserve(prefix.size() + tag.size() + message.size() + 3);
		line.append(prefix).append("[").append(tag).append("] ").append(message);
		Engine::Console::Write(channel, line);
	} catch (...) {
		// A log line is never worth failing the caller for (out of memory, a failing sink).
	}
}

} // namespace

LogType Log::LogLevel() {
	return LogType{Threshold().load(std::memory_order_relaxed)};
}

void Log::SetLogLevel(LogType level) {
	Threshold().store(level.Level, std::memory_order_relaxed);
}

void Log::Info(std::string_view tag, std::string_view message) {
	Write(LogType::Info, Engine::Console::Channel::Log, "[INFO]", tag, message);
}

void Log::Warn(std::string_view tag, std::string_view message) {
	Write(LogType::Warning, Engine::Console::Channel::Warning, "[WARN]", tag, message);
}

void Log::DebugLog(std::string_view tag, std::string_view message) {
	Write(LogType::Debug, Engine::Console::Channel::Log, "[DEBUG]", tag, message);
}

void Log::Error(std::string_view tag, std::string_view message) {
	Write(LogType::Error, Engine::Console::Channel::Error, "[ERROR]", tag, message);
}

} // namespace Pelkan
