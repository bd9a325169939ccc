#pragma once

#include "platform/render/Color.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

union SDL_Event;

namespace Engine {

class ManualClock;
class SdlRenderer;

// Runs the frames of the one scene: input, first frames (Start), fixed updates, Update, routines, the
// after-update hooks (tweens), LateUpdate, the before-render hooks (layout), render, deferred destruction,
// end-of-frame routines, then the end-of-frame hooks (the main-thread dispatcher). Headless, time comes
// from a manual clock moved only by Step, so tests run timed sequences exactly. Main thread only.
class App {
public:
	// The engine's command-line flags (not game features).
	struct Options {
		std::string dataDir;
		std::string resources;
		bool headless = false;
		// Frames to run before stopping; 0 runs until asked to quit.
		int frames = 0;
		// A PNG of the last frame rendered before the program stops.
		std::string screenshot;
		int windowWidth = 540;
		int windowHeight = 960;
	};

	// The engine flags: --data-dir DIR --resources DIR --headless --frames N --screenshot FILE --window WxH
	// (also as --flag=value). Null after a log line naming the bad flag.
	static std::optional<Options> ParseCommandLine(int argc, const char* const* argv);
	static const char* Usage();

	App();
	explicit App(Options options);
	~App();
	App(const App&) = delete;
	App& operator=(const App&) = delete;

	// The App that is running, or null.
	static App* Current();

	// Running. Run returns the exit code: 0, or 1 when the screenshot could not be written.
	int Run();
	// One frame of dt seconds (headless: the manual clock moves by dt).
	void Step(double dt);
	// Frames of dt seconds until the time has passed.
	void RunFor(double seconds, double dt = 1.0 / 60.0);
	void Quit() { quitRequested = true; }
	bool QuitRequested() const { return quitRequested; }
	// The application went to the background (true) or came back (false): OnApplicationPause everywhere.
	void Pause(bool paused);

	// Hooks of later layers, run in the phase's place of every frame in the order they were added.
	enum class Phase { Input, AfterUpdate, BeforeRender, Render, EndOfFrame };
	uint64_t AddFrameHook(Phase phase, std::function<void()> hook);
	void RemoveFrameHook(uint64_t id);
	// Every SDL event of the frame (pointer, keys, window), during the input phase.
	uint64_t AddEventHook(std::function<void(const SDL_Event&)> hook);
	void RemoveEventHook(uint64_t id);

	// Parts.
	Scene& GetScene() { return *scene; }
	Renderer& GetRenderer();
	const Options& GetOptions() const { return options; }
	// The colour the canvas is cleared to before the render hooks draw.
	Color background = Color::Black();

	// Writes a PNG of the next frame's render.
	void RequestScreenshot(std::string path) { screenshotPath = std::move(path); }
	bool LastScreenshotWritten() const { return lastScreenshotWritten; }
	// Hands the next frame, read once it is fully drawn and before it is shown, to the callback: RGBA bytes
	// (rows top first), width and height in pixels; no bytes when the frame could not be read.
	using FramePixels = std::function<void(const std::vector<uint8_t>& rgba, int width, int height)>;
	void RequestFramePixels(FramePixels callback) { framePixelsRequest = std::move(callback); }

private:
	struct Hook {
		uint64_t id;
		Phase phase;
		std::function<void()> run;
	};
	struct EventHook {
		uint64_t id;
		std::function<void(const SDL_Event&)> run;
	};

	void PollEvents();
	// The display's frame time (60 Hz when unknown).
	double FrameInterval() const;
	void RunHooks(Phase phase);
	void Render();

	Options options;
	std::unique_ptr<ManualClock> manualClock;
	std::unique_ptr<SdlRenderer> renderer;
	std::unique_ptr<Scene> scene;
	std::vector<Hook> hooks;
	std::vector<EventHook> eventHooks;
	uint64_t nextHookId = 1;
	double fixedAccumulator = 0;
	bool quitRequested = false;
	bool paused = false;
	std::string screenshotPath;
	bool lastScreenshotWritten = false;
	FramePixels framePixelsRequest;
	App* previous = nullptr;
};

} // namespace Engine
