/*
 * Sends tagged messages to the console and, when a view exists in the scene, to its on-screen
 * text. The view registers itself in Awake or is found by the first call that needs it. It also
 * listens to the log stream, from which it shows exceptions only. Both routes end in AddLine,
 * which adds the colour.
 */
#include "core/diagnostics/UILog.h"

#include "platform/base/Console.h"
#include "platform/base/Format.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Pelkan::Tools {

namespace {

// Eight hex digits, red, green, blue, alpha, as rich text's colour tag reads them.
std::string HexRgba(const Engine::Color& color) {
	// Clamped first so that each channel fits two digits: 0.5 gives 127.5, rounds to 128 and
	// prints as 80.
	auto byte = [](float channel) { return static_cast<unsigned>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)); };
	// Eight digits and the terminating zero.
	char digits[9];
	std::snprintf(digits, sizeof digits, "%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b),
	              byte(color.a));
	return digits;
}

std::string Tagged(std::string_view tag, std::string_view message) {
	std::string line;
	line.append("[").append(tag).append("] ").append(message);
	return line;
}

} // namespace

// Harmless after OnDestroy, since the subscribed flag makes a second removal do nothing.
UILog::~UILog() {
	Unsubscribe();
}

UILog* UILog::Instance() {
	if (!instance) {
		Engine::Scene* scene = Engine::Scene::Active();
		if (UILog* found = scene ? scene->FindObjectOfType<UILog>() : nullptr) {
			instance = found;
			// A message can arrive before the view's own Awake; subscribing here lets it show
			// exceptions from then on. Awake then finds itself as the instance, and its Subscribe
			// does nothing.
			found->Subscribe();
		}
	}
	return instance.Get();
}

void UILog::Info(std::string_view tag, std::string_view message) {
	const std::string line = Tagged(tag, message);
	// Written before the view is looked up, so the console gets the line even without a view.
	Engine::Console::Log(line);
	if (UILog* view = Instance()) {
		view->AddLine(line, LineKind::Plain);
	}
}

void UILog::Warn(std::string_view tag, std::string_view message) {
	const std::string line = Tagged(tag, message);
	Engine::Console::Warning(line);
	if (UILog* view = Instance()) {
		view->AddLine(line, LineKind::Warning);
	}
}

void UILog::Error(std::string_view tag, std::string_view message) {
	const std::string line = Tagged(tag, message);
	Engine::Console::Error(line);
	if (UILog* view = Instance()) {
		view->AddLine(line, LineKind::Error);
	}
}

void UILog::Awake() {
	// A second view only warns; it neither replaces the first nor subscribes, so an exception is
	// not handled by both.
	if (instance && instance.Get() != this) {
		Engine::Console::Warning("[Logger] There is more than one Logger in the scene.");
		return;
	}
	instance = this;
	Subscribe();
}

void UILog::OnDestroy() {
	Unsubscribe();
}

void UILog::Subscribe() {
	if (!subscribed) {
		// The flag keeps the listener from being added twice. Removal must name the same object
		// and method.
		Engine::LogStream::MainThread().Add(Engine::LogStream::Listener(this, &UILog::HandleLog));
		subscribed = true;
	}
}

void UILog::Unsubscribe() {
	if (subscribed) {
		Engine::LogStream::MainThread().Remove(Engine::LogStream::Listener(this, &UILog::HandleLog));
		subscribed = false;
	}
}

void UILog::HandleLog(const std::string& message, const std::string& stackTrace, Engine::LogStream::Kind kind) {
	// Info, Warn and Error add their own lines to the view, so other kinds are ignored here.
	if (kind != Engine::LogStream::Kind::Exception) {
		return;
	}
	// The trace ends with a line break of its own.
	const std::string_view trace =
	    stackTrace.empty() ? std::string_view() : std::string_view(stackTrace).substr(0, stackTrace.size() - 1);
	AddLine(message + "\n" + std::string(trace), LineKind::Error);
}

void UILog::AddLine(const std::string& line, LineKind kind) {
	if (!logText) {
		return;
	}
	std::string shown = line;
	// Plain lines keep the label's own colour. With an opaque red errorColor, an error line is
	// wrapped in a tag carrying FF0000FF.
	if (enableTextColor && kind != LineKind::Plain) {
		shown = Engine::Format::Fill("<color=#{0}>{1}</color>",
		                             HexRgba(kind == LineKind::Error ? errorColor : warningColor), line);
	}
	logText->SetText(logText->text() + "\n" + shown);
}

} // namespace Pelkan::Tools
