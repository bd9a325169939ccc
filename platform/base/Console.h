#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The engine's console: where every log line of the engine and the game ends up. Lines go to
// standard error unless a sink is installed (tests install one to read what was logged).
// Safe to call from any thread; a sink is called under the console's lock, so it must not log.
class Console {
public:
	enum class Channel { Log, Warning, Error };

	struct Line {
		Channel channel;
		std::string text;
	};

	using Sink = std::function<void(Channel, std::string_view)>;

	static void Write(Channel channel, std::string_view text);
	static void Log(std::string_view text) { Write(Channel::Log, text); }
	static void Warning(std::string_view text) { Write(Channel::Warning, text); }
	static void Error(std::string_view text) { Write(Channel::Error, text); }

	// Replaces the sink; an empty sink restores standard error. Returns the previous sink.
	static Sink SetSink(Sink sink);

	// Collects every line written while it lives (and still passes them to the previous sink
	// when echo is set). Meant for tests.
	class Capture {
	public:
		explicit Capture(bool echo = false);
		~Capture();
		Capture(const Capture&) = delete;
		Capture& operator=(const Capture&) = delete;

		std::vector<Line> Lines() const;
		// Whether some line contains the text.
		bool Contains(std::string_view text) const;
		size_t Count(std::string_view text) const;
		void Clear();

	private:
		mutable std::mutex mutex;
		std::vector<Line> lines;
		Sink previous;
		bool echo;
	};
};

} // namespace Engine
