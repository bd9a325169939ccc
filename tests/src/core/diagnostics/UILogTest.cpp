/*
 * Checks an on-screen log view that listens to the engine's log stream. Exceptions raised on the
 * main thread are appended to the view's text as a line break, the message, another line break and
 * the trace; its own Info, Warn and Error calls go to both the text and the console. One view at a
 * time is the active instance, kept in a static pointer, and the tests cover how that role is
 * claimed, lost and found again. A console capture records what was printed.
 */
#include "core/diagnostics/UILog.h"

#include "CoreSceneFixture.h"
#include "platform/base/Console.h"
#include "platform/base/LogStream.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <stdexcept>
#include <string>
#include <thread>

using namespace Engine;
using Pelkan::Tools::UILog;

namespace {

class ThrowsInUpdate : public Component {
protected:
	void Update() override { throw std::runtime_error("boom"); }
};

Routine FailsNextFrame() {
	// Waiting a frame first makes the exception come out of a resumed routine and not out of
	// Start.
	co_await Wait::NextFrame();
	throw std::runtime_error("late");
}

class ThrowsInRoutine : public Component {
protected:
	void Start() override { StartCoroutine(FailsNextFrame()); }
};

class UILogTest : public CoreSceneFixture {
protected:
	// The static pointer outlives a test, so a view from an earlier scene could still be stored in
	// it.
	void SetUp() override { UILog::instance = nullptr; }

	// A view on its own UI object, with a text that starts empty.
	UILog* MakeView(const char* name, Text** text) {
		GameObject* object = RectTransform::Create(name);
		UILog* view = object->AddComponent<UILog>();
		*text = object->AddComponent<Text>();
		view->logText = *text;
		return view;
	}

	Console::Capture capture;
};

} // namespace

TEST_F(UILogTest, SecondViewWarnsOnceAndStaysPassive) {
	Text* firstText = nullptr;
	Text* secondText = nullptr;
	UILog* first = MakeView("first", &firstText);
	MakeView("second", &secondText);
	EXPECT_EQ(capture.Count("[Logger] There is more than one Logger in the scene."), 1u);
	EXPECT_EQ(UILog::Instance(), first);

	RectTransform::Create("thrower")->AddComponent<ThrowsInUpdate>();
	app.Step(1.0 / 60);
	// The second view stays empty: only the active instance receives the exception.
	EXPECT_EQ(firstText->text(), "\nboom\nat ThrowsInUpdate.Update");
	EXPECT_EQ(secondText->text(), "");
	// The console still has the engine's own line, once.
	EXPECT_EQ(capture.Count("Update of ThrowsInUpdate threw: boom"), 1u);
}

TEST_F(UILogTest, OnlyMainThreadExceptionsAreShown) {
	struct Case {
		const char* name;
		void (*make)();
		std::string shown;
	};
	const Case cases[] = {
	    {"a console line", [] { Console::Error("plain error"); }, ""},
	    {"a log entry", [] { LogStream::Raise("log", "", LogStream::Kind::Log); }, ""},
	    {"a warning entry", [] { LogStream::Raise("warn", "", LogStream::Kind::Warning); }, ""},
	    {"an error entry", [] { LogStream::Raise("error", "at x\n", LogStream::Kind::Error); }, ""},
	    {"an exception with a trace", [] { LogStream::Raise("bad", "at a\nat b\n", LogStream::Kind::Exception); },
	     "\nbad\nat a\nat b"},
	    {"an exception without a trace", [] { LogStream::Raise("bad", "", LogStream::Kind::Exception); }, "\nbad\n"},
	    {"an exception on a worker",
	     [] { std::thread([] { LogStream::ReportException("worker failed", "worker", "at w\n"); }).join(); }, ""},
	};
	Text* text = nullptr;
	MakeView("view", &text);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Text is appended, so it is emptied to keep one case's output out of the next.
		text->SetText("");
		c.make();
		EXPECT_EQ(text->text(), c.shown);
	}
}

TEST_F(UILogTest, RoutineExceptionsAreShown) {
	Text* text = nullptr;
	MakeView("view", &text);
	RectTransform::Create("runner")->AddComponent<ThrowsInRoutine>();
	// The first step runs Start, which begins the routine; the second resumes it and lets it
	// throw.
	app.Step(1.0 / 60);
	app.Step(1.0 / 60);
	EXPECT_EQ(text->text(), "\nlate\nat a routine");
}

TEST_F(UILogTest, AfterTheViewIsDestroyedTheNextOneFoundReceives) {
	Text* firstText = nullptr;
	Text* secondText = nullptr;
	UILog* first = MakeView("first", &firstText);
	UILog* second = MakeView("second", &secondText);
	GameObject::Destroy(first->gameObject());
	app.Step(1.0 / 60);

	// The first view is gone, so Instance has to search the scene and hand the role to the
	// remaining one.
	EXPECT_EQ(UILog::Instance(), second);
	LogStream::Raise("bad", "", LogStream::Kind::Exception);
	EXPECT_EQ(secondText->text(), "\nbad\n");
	// Found again, it is not subscribed twice.
	UILog::instance = nullptr;
	// With the pointer cleared, the same view is found a second time. If that added another
	// subscription, the exception below would appear twice in the text.
	EXPECT_EQ(UILog::Instance(), second);
	secondText->SetText("");
	LogStream::Raise("bad", "", LogStream::Kind::Exception);
	EXPECT_EQ(secondText->text(), "\nbad\n");
}

TEST_F(UILogTest, ColoursWrapWarningAndErrorLinesOnlyWhenEnabled) {
	struct Case {
		bool enableTextColor;
		std::string shown;
	};
	// The colour code ends in the alpha: 0.5 of 255 rounds to 128, which is 80 in hexadecimal. An
	// exception takes the error colour, and its closing tag comes after the line break that
	// separates message and trace.
	const Case cases[] = {
	    {false, "\n[T] info\n[T] warn\n[T] error\nbad\n"},
	    {true, "\n[T] info\n<color=#33669980>[T] warn</color>\n<color=#FF0000FF>[T] error</color>\n"
	           "<color=#FF0000FF>bad\n</color>"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.enableTextColor);
		UILog::instance = nullptr;
		Text* text = nullptr;
		UILog* view = MakeView("view", &text);
		view->enableTextColor = c.enableTextColor;
		view->warningColor = Color::FromRgb(0x336699, 0.5f);
		view->errorColor = Color{1, 0, 0, 1};
		capture.Clear();

		UILog::Info("T", "info");
		UILog::Warn("T", "warn");
		UILog::Error("T", "error");
		LogStream::Raise("bad", "", LogStream::Kind::Exception);
		EXPECT_EQ(text->text(), c.shown);

		const std::vector<Console::Line> lines = capture.Lines();
		// Three lines, not four: the raised exception adds none to the console. The warning's text
		// there has no colour tags, even when colours are enabled.
		ASSERT_EQ(lines.size(), 3u);
		EXPECT_EQ(lines[0].channel, Console::Channel::Log);
		EXPECT_EQ(lines[1].channel, Console::Channel::Warning);
		EXPECT_EQ(lines[2].channel, Console::Channel::Error);
		EXPECT_EQ(lines[1].text, "[T] warn");
		// The view is destroyed and a frame run so that the next case's view is the single one in
		// the scene.
		GameObject::Destroy(view->gameObject());
		app.Step(1.0 / 60);
	}
}
