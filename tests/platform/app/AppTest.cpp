/*
 * Runs a headless App and checks the order of its frame phases, its clock, its exit codes, its
 * screenshot and its flag parsing. The two order tests compare one string log, which the Phases
 * component and the frame hooks both append to. Step runs a single frame of the given length,
 * RunFor covers a span with such steps, and Run goes on until the frame limit or a quit. The tests
 * that use game objects create them after their App.
 */
#include "platform/app/App.h"

#include "platform/base/Console.h"
#include "platform/device/Device.h"
#include "platform/time/Time.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;
using Log = std::vector<std::string>;

namespace {

App::Options Headless() {
	App::Options options;
	options.headless = true;
	options.windowWidth = 60;
	options.windowHeight = 40;
	return options;
}

// FixedUpdate is counted rather than logged, because one 0.1 s frame holds several fixed steps
// that would crowd the log. The log is held by reference, so a test declares it before the App and
// it outlives every callback.
class Phases : public Component {
public:
	explicit Phases(Log& log) : log(log) {}
	int fixedUpdates = 0;

protected:
	void Start() override {
		log.push_back("Start");
		StartCoroutine(Steps());
	}
	void FixedUpdate() override { ++fixedUpdates; }
	void Update() override { log.push_back("Update"); }
	void LateUpdate() override { log.push_back("LateUpdate"); }
	void OnDestroy() override { log.push_back("OnDestroy"); }

private:
	// Runs up to the first wait inside Start. It resumes in the next frame between Update and
	// LateUpdate, and then once more at the end of that same frame.
	Routine Steps() {
		co_await Wait::NextFrame();
		log.push_back("routine");
		co_await Wait::EndOfFrame();
		log.push_back("end-of-frame routine");
	}

	Log& log;
};

} // namespace

TEST(App, FrameRunsItsPhasesInOrder) {
	Log log;
	App app(Headless());
	app.AddFrameHook(App::Phase::Input, [&] { log.push_back("input hook"); });
	app.AddFrameHook(App::Phase::AfterUpdate, [&] { log.push_back("after-update hook"); });
	app.AddFrameHook(App::Phase::BeforeRender, [&] { log.push_back("before-render hook"); });
	app.AddFrameHook(App::Phase::Render, [&] { log.push_back("render hook"); });
	app.AddFrameHook(App::Phase::EndOfFrame, [&] { log.push_back("end-of-frame hook"); });
	GameObject* object = GameObject::Create("object");
	object->AddComponent<Phases>(log);
	app.Step(0.1);
	// The first frame logs Start and uses up the routine's first wait, so only the second frame is
	// compared.
	log.clear();
	GameObject::Destroy(object);
	app.Step(0.1);
	// Destroy takes effect late: the doomed object still gets Update and LateUpdate, and OnDestroy
	// comes after the render hook. The routine resumes once but never logs its end-of-frame line,
	// because its object is gone by then.
	EXPECT_EQ(log, (Log{"input hook", "Update", "routine", "after-update hook", "LateUpdate", "before-render hook",
	                    "render hook", "OnDestroy", "end-of-frame hook"}));
}

TEST(App, FirstFrameStartsBeforeUpdateAndEndOfFrameRoutinesRunAfterDestruction) {
	Log log;
	App app(Headless());
	app.AddFrameHook(App::Phase::EndOfFrame, [&] { log.push_back("end-of-frame hook"); });
	GameObject* object = GameObject::Create("object");
	object->AddComponent<Phases>(log);
	app.Step(0.1);
	app.Step(0.1);
	// With the object left alive, the routine's end-of-frame step does run, ahead of the
	// end-of-frame hooks. Start appears once and before the first Update.
	EXPECT_EQ(log, (Log{"Start", "Update", "LateUpdate", "end-of-frame hook", "Update", "routine", "LateUpdate",
	                    "end-of-frame routine", "end-of-frame hook"}));
}

TEST(App, HeadlessTimeAdvancesExactlyByTheSteps) {
	Log log;
	App app(Headless());
	GameObject* object = GameObject::Create("object");
	auto* phases = object->AddComponent<Phases>(log);
	// Ten additions of 0.1 give slightly less than 1.0 in binary, so a loop that waited for the
	// sum to reach 1.0 would run an eleventh frame. The count is therefore checked exactly and the
	// times with a tolerance.
	app.RunFor(1.0, 0.1);
	EXPECT_EQ(Time::frameCount(), 10);
	EXPECT_NEAR(Time::time(), 1.0, 1e-9);
	EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-9);
	// Fixed steps of 0.02 s, five in every 0.1 s frame.
	EXPECT_EQ(phases->fixedUpdates, 50);
}

TEST(App, ThrowingHookIsLoggedAndRemovedHooksStayQuiet) {
	Console::Capture capture;
	App app(Headless());
	int calls = 0;
	app.AddFrameHook(App::Phase::AfterUpdate, [] { throw std::runtime_error("tween broke"); });
	uint64_t removed = app.AddFrameHook(App::Phase::AfterUpdate, [&] { ++calls; });
	app.AddFrameHook(App::Phase::AfterUpdate, [&] { calls += 10; });
	app.Step(0.1);
	app.RemoveFrameHook(removed);
	app.Step(0.1);
	// The first step adds 1 and 10 although the hook before them threw; the second adds only 10
	// after the removal, which makes 21.
	EXPECT_EQ(calls, 21);
	EXPECT_TRUE(capture.Contains("after-update hook threw: tween broke"));
}

TEST(App, QuitThroughTheDeviceEndsTheRun) {
	App::Options options = Headless();
	// The limit is a backstop: if the quit were lost, the run would end at 100 frames and fail the
	// count instead of hanging.
	options.frames = 100;
	App app(options);
	int frames = 0;
	app.AddFrameHook(App::Phase::Input, [&] {
		if (++frames == 3) {
			Device::Quit();
		}
	});
	EXPECT_EQ(app.Run(), 0);
	EXPECT_EQ(frames, 3);
}

TEST(App, HeadlessRunWritesAScreenshotOfTheLastFrame) {
	const std::filesystem::path file = std::filesystem::temp_directory_path() / "quill-app-shot.png";
	// A file left by an earlier run would otherwise pass for this run's screenshot.
	std::filesystem::remove(file);
	App::Options options = Headless();
	options.frames = 5;
	options.screenshot = file.string();
	App app(options);
	app.background = Color::FromRgb(0x336699);
	int rendered = 0;
	app.AddFrameHook(App::Phase::Render, [&] {
		++rendered;
		// The rectangle covers x 10 to 29 and y 10 to 19, so pixel (15, 15) must be white while
		// (1, 1) shows the background.
		app.GetRenderer().FillRect({10, 10, 20, 10}, Color::FromRgb(0xFFFFFF));
	});
	EXPECT_EQ(app.Run(), 0);
	EXPECT_EQ(rendered, 5);
	SDL_Surface* loaded = IMG_Load(file.string().c_str());
	ASSERT_NE(loaded, nullptr);
	// Fixes the pixel layout whatever the PNG loaded as: on a little-endian machine ABGR8888 lies
	// in memory as red, green, blue, alpha.
	SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
	ASSERT_NE(rgba, nullptr);
	auto pixel = [rgba](int x, int y) {
		// Rows may be padded, so the row offset uses the pitch and not the width times four.
		const auto* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
		return std::vector<int>{p[0], p[1], p[2]};
	};
	EXPECT_EQ(rgba->w, 60);
	EXPECT_EQ(pixel(1, 1), (std::vector<int>{0x33, 0x66, 0x99}));
	EXPECT_EQ(pixel(15, 15), (std::vector<int>{255, 255, 255}));
	SDL_FreeSurface(rgba);
	SDL_FreeSurface(loaded);
	std::filesystem::remove(file);
}

TEST(App, UnwritableScreenshotFailsTheRun) {
	Console::Capture capture;
	App::Options options = Headless();
	options.frames = 1;
	options.screenshot = "/nonexistent-folder/out.png";
	App app(options);
	// The parent folder does not exist, so the save fails, and Run reports that through its exit
	// code.
	EXPECT_EQ(app.Run(), 1);
}

TEST(App, CommandLineFlags) {
	struct Case {
		std::vector<const char*> args;
		bool valid;
		App::Options expected;
	};
	App::Options full;
	full.dataDir = "/tmp/data";
	full.resources = "res";
	full.headless = true;
	full.frames = 60;
	full.screenshot = "out.png";
	full.windowWidth = 1080;
	full.windowHeight = 1920;
	// Both spellings, "--flag value" and "--flag=value", must give the same options. The rejected
	// cases cover zero, non-numeric, missing and empty values, a size without a height or with a
	// side below one, an unknown flag, and a value given to a plain switch.
	const Case cases[] = {
	    {{}, true, {}},
	    {{"--data-dir", "/tmp/data", "--resources", "res", "--headless", "--frames", "60", "--screenshot", "out.png",
	      "--window", "1080x1920"},
	     true,
	     full},
	    {{"--data-dir=/tmp/data", "--resources=res", "--headless", "--frames=60", "--screenshot=out.png",
	      "--window=1080x1920"},
	     true,
	     full},
	    {{"--frames", "0"}, false, {}},
	    {{"--frames", "ten"}, false, {}},
	    {{"--frames"}, false, {}},
	    {{"--window", "1080"}, false, {}},
	    {{"--window", "0x100"}, false, {}},
	    {{"--window", "100x-5"}, false, {}},
	    {{"--screenshot", ""}, false, {}},
	    {{"--fullscreen"}, false, {}},
	    {{"--headless=yes"}, false, {}},
	};
	Console::Capture capture;
	for (const Case& c : cases) {
		// The first entry stands for the program name, so the flags start at index 1.
		std::vector<const char*> argv = {"quillmoor"};
		argv.insert(argv.end(), c.args.begin(), c.args.end());
		SCOPED_TRACE(argv.size() > 1 ? argv[1] : "no flags");
		std::optional<App::Options> parsed = App::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
		ASSERT_EQ(parsed.has_value(), c.valid);
		if (parsed) {
			EXPECT_EQ(parsed->dataDir, c.expected.dataDir);
			EXPECT_EQ(parsed->resources, c.expected.resources);
			EXPECT_EQ(parsed->headless, c.expected.headless);
			EXPECT_EQ(parsed->frames, c.expected.frames);
			EXPECT_EQ(parsed->screenshot, c.expected.screenshot);
			EXPECT_EQ(parsed->windowWidth, c.expected.windowWidth);
			EXPECT_EQ(parsed->windowHeight, c.expected.windowHeight);
		}
	}
	EXPECT_TRUE(capture.Contains("unknown flag \"--fullscreen\""));
}
