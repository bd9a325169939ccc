#pragma once

#include "core/framework/SingleInstanceBase.h"

#include <string_view>

namespace Pelkan {

// A log level; a line is written when the threshold's Level is at least the line's.
class LogType {
public:
	static const LogType None;
	static const LogType Error;
	static const LogType Warning;
	static const LogType Info;
	static const LogType Debug;

	int Level = 0;

	bool operator>=(const LogType& other) const { return Level >= other.Level; }
	bool operator<=(const LogType& other) const { return Level <= other.Level; }
	bool operator==(const LogType& other) const { return Level == other.Level; }
};

inline const LogType LogType::None{0};
inline const LogType LogType::Error{2};
inline const LogType LogType::Warning{4};
inline const LogType LogType::Info{8};
inline const LogType LogType::Debug{16};

// The levelled developer log: "[LEVEL][tag] message" lines to the engine console. Callable from
// any thread; the threshold is atomic for that reason. It starts at Info and is never saved.
// The message is written as it stands (braces are not placeholders). Logging never throws.
class Log : public SingleInstanceBase<Log> {
public:
	// Threshold.
	static LogType LogLevel();
	static void SetLogLevel(LogType level);

	// Lines.
	static void Info(std::string_view tag, std::string_view message);
	static void Warn(std::string_view tag, std::string_view message);
	static void DebugLog(std::string_view tag, std::string_view message);
	static void Error(std::string_view tag, std::string_view message);
};

} // namespace Pelkan
