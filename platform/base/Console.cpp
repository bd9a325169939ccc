/*
 * Hands each line to the installed sink, or to standard error, under one process-wide lock, then
 * to LogStream once that lock is released. A Capture is itself a sink: it stores lines under its
 * own mutex and puts the sink it displaced back when destroyed.
 */
#include "platform/base/Console.h"

#include "platform/base/LogStream.h"

#include <cstdio>

namespace Engine {

namespace {

std::mutex& ConsoleMutex() {
	static std::mutex mutex;
	return mutex;
}

Console::Sink& CurrentSink() {
	static Console::Sink sink;
	return sink;
}

void WriteToStandardError(Console::Channel channel, std::string_view text) {
	const char* prefix = channel == Console::Channel::Error ? "E " : channel == Console::Channel::Warning ? "W " : "I ";
	// A string_view need not end in a null character, so its length is passed along.
	std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

} // namespace

void Console::Write(Channel channel, std::string_view text) {
	{
		std::lock_guard lock(ConsoleMutex());
		if (CurrentSink()) {
			CurrentSink()(channel, text);
		} else {
			WriteToStandardError(channel, text);
		}
	}
	// Outside the lock, so the stream's listeners may log.
	LogStream::ConsoleLine(channel, text);
}

Console::Sink Console::SetSink(Sink sink) {
	std::lock_guard lock(ConsoleMutex());
	Sink previous = std::move(CurrentSink());
	CurrentSink() = std::move(sink);
	return previous;
}

Console::Capture::Capture(bool echo) : echo(echo) {
	// This runs under the console's lock, so echoing through Write would deadlock; the previous
	// sink is called directly.
	previous = SetSink([this](Channel channel, std::string_view text) {
		{
			std::lock_guard lock(mutex);
			lines.push_back({channel, std::string(text)});
		}
		if (this->echo) {
			if (previous) {
				previous(channel, text);
			} else {
				WriteToStandardError(channel, text);
			}
		}
	});
}

Console::Capture::~Capture() {
	// Nested captures must end in reverse order of creation, or a sink pointing to a destroyed one
	// comes back.
	SetSink(std::move(previous));
}

std::vector<Console::Line> Console::Capture::Lines() const {
	std::lock_guard lock(mutex);
	return lines;
}

bool Console::Capture::Contains(std::string_view text) const {
	return Count(text) > 0;
}

size_t Console::Capture::Count(std::string_view text) const {
	std::lock_guard lock(mutex);
	size_t count = 0;
	for (const Line& line : lines) {
		// Counts lines, not occurrences; an empty text matches every line.
		if (line.text.find(text) != std::string::npos) {
			++count;
		}
	}
	return count;
}

void Console::Capture::Clear() {
	std::lock_guard lock(mutex);
	lines.clear();
}

} // namespace Engine
