/*
 * Runs the program: it reads the options, owns the renderer and the scene, and drives them frame
 * by frame. Run works out each frame's length and calls Step, which advances time, handles events,
 * updates the scene, draws, and runs the registered hooks at fixed points in between. A headless
 * app uses a manual clock that moves only by the step it is given, so its frames do not depend on
 * real time. Quitting is a request that the loops check between frames, so the frame under way is
 * completed.
 */
#include "platform/app/App.h"

#include "platform/base/Console.h"
#include "platform/base/Format.h"
#include "platform/base/LogStream.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/render/SdlRenderer.h"
#include "platform/time/Time.h"

#include <SDL.h>

#include <cmath>
#include <exception>

namespace Engine {

namespace {

// A function-local static, so the pointer exists before its first use whatever the order of static
// initialisation.
App*& CurrentApp() {
	static App* app = nullptr;
	return app;
}

constexpr int MAX_WINDOW_SIDE = 16384;

// Runs a hook and reports what it throws instead of passing it on, so one failing hook stops
// neither the hooks after it nor the rest of the frame.
template <class F>
void Guarded(const char* what, F&& run) {
	try {
		run();
	} catch (const std::exception& error) {
		LogStream::ReportException(std::string("App: a ") + what + " hook threw: " + error.what(), error.what(),
		                           std::string("at the app's ") + what + " hook\n");
	} catch (...) {
		LogStream::ReportException(std::string("App: a ") + what + " hook threw an unknown exception.",
		                           "unknown exception", std::string("at the app's ") + what + " hook\n");
	}
}

const char* PhaseName(App::Phase phase) {
	switch (phase) {
	case App::Phase::Input:
		return "input";
	case App::Phase::AfterUpdate:
		return "after-update";
	case App::Phase::BeforeRender:
		return "before-render";
	case App::Phase::Render:
		return "render";
	case App::Phase::EndOfFrame:
		return "end-of-frame";
	}
	return "frame";
}

} // namespace

const char* App::Usage() {
	return "flags: --data-dir DIR --resources DIR --headless --frames N --screenshot FILE --window WxH";
}

// Accepts a value either as "--frames=10" or as "--frames 10". The first bad flag or value ends
// the parsing with an error and no options, so the caller does not get a half-read set.
std::optional<App::Options> App::ParseCommandLine(int argc, const char* const* argv) {
	Options options;
	for (int i = 1; i < argc; ++i) {
		std::string flag = argv[i];
		std::optional<std::string> inlineValue;
		// Only the first equals sign splits the argument, so "--data-dir=/tmp/a=b" keeps
		// "/tmp/a=b" as its path.
		if (const size_t equals = flag.find('='); flag.rfind("--", 0) == 0 && equals != std::string::npos) {
			inlineValue = flag.substr(equals + 1);
			flag.resize(equals);
		}
		// Taking the value from the next argument also moves the loop index past it, so this is
		// called once per flag.
		auto value = [&]() -> std::optional<std::string> {
			if (inlineValue) {
				return inlineValue;
			}
			if (i + 1 < argc) {
				return std::string(argv[++i]);
			}
			return std::nullopt;
		};
		auto fail = [&](const std::string& why) -> std::optional<Options> {
			Console::Error("Command line: " + why + "; " + Usage());
			return std::nullopt;
		};

		if (flag == "--headless" && !inlineValue) {
			options.headless = true;
		} else if (flag == "--data-dir" || flag == "--resources" || flag == "--screenshot") {
			std::optional<std::string> text = value();
			if (!text || text->empty()) {
				return fail(flag + " needs a path");
			}
			(flag == "--data-dir"    ? options.dataDir
			 : flag == "--resources" ? options.resources
			                         : options.screenshot) = *text;
		} else if (flag == "--frames") {
			std::optional<std::string> text = value();
			std::optional<int> frames = text ? Format::ParseInt(*text) : std::nullopt;
			if (!frames || *frames < 1) {
				return fail("--frames needs a whole number of at least 1");
			}
			options.frames = *frames;
		} else if (flag == "--window") {
			std::optional<std::string> text = value();
			// For "540x960" the separator is at index 3, which leaves "540" and "960". Without a
			// separator both sides stay empty and the check below refuses the value.
			const size_t x = text ? text->find_first_of("xX") : std::string::npos;
			std::optional<int> w = x != std::string::npos ? Format::ParseInt(text->substr(0, x)) : std::nullopt;
			std::optional<int> h = x != std::string::npos ? Format::ParseInt(text->substr(x + 1)) : std::nullopt;
			if (!w || !h || *w < 1 || *h < 1 || *w > MAX_WINDOW_SIDE || *h > MAX_WINDOW_SIDE) {
				return fail("--window needs WIDTHxHEIGHT in pixels, such as 540x960");
			}
			options.windowWidth = *w;
			options.windowHeight = *h;
		} else {
			return fail("unknown flag \"" + std::string(argv[i]) + "\"");
		}
	}
	return options;
}

App::App() : App(Options()) {}

App::App(Options options) : options(std::move(options)) {
	// Remembered so that apps can nest: the destructor puts the former one back, which holds only
	// if they are destroyed in the reverse order of their creation.
	previous = CurrentApp();
	CurrentApp() = this;
	if (this->options.headless) {
		manualClock = std::make_unique<ManualClock>();
	}
	Time::Reset();
	if (!this->options.dataDir.empty()) {
		Device::SetPersistentDataPath(this->options.dataDir);
	}
	SdlRenderer::Settings settings;
	settings.width = this->options.windowWidth;
	settings.height = this->options.windowHeight;
	settings.headless = this->options.headless;
	renderer = SdlRenderer::Create(settings);
	// Takes the size from the renderer, not from the options, so the device reports what was
	// really created.
	Device::SetScreen(renderer->Width(), renderer->Height(), Device::Dpi());
	Device::SetQuitHandler([this] { Quit(); });
	scene = std::make_unique<Scene>();
	Scene::SetActive(scene.get());
}

App::~App() {
	// The handler captures this app, so it is removed before anything is torn down.
	Device::SetQuitHandler({});
	// The scene goes first: its components may still hold textures of the renderer.
	scene.reset();
	// The scene's last saves reach the disk before the program ends.
	FinishWritesInOrder();
	renderer.reset();
	manualClock.reset();
	CurrentApp() = previous;
}

App* App::Current() {
	return CurrentApp();
}

Renderer& App::GetRenderer() {
	return *renderer;
}

// Steps until a quit is requested or the frame limit is reached; a limit of 0 means none. The
// result is 1 only when the screenshot asked for with the last frame could not be written,
// otherwise 0.
int App::Run() {
	const bool limited = options.frames > 0;
	const double headlessStep = 1.0 / 60.0;
	double last = Time::realtimeSinceStartup();
	for (int frame = 1; !quitRequested && (!limited || frame <= options.frames); ++frame) {
		const bool finalFrame = limited && frame == options.frames;
		if (finalFrame && !options.screenshot.empty()) {
			RequestScreenshot(options.screenshot);
		}
		double dt = headlessStep;
		if (!manualClock) {
			const double now = Time::realtimeSinceStartup();
			// The first frame has no earlier one to measure from, so it takes the nominal sixtieth
			// of a second and not the time since startup.
			dt = frame == 1 ? headlessStep : now - last;
			last = now;
		}
		Step(dt);
		if (finalFrame && !options.screenshot.empty() && !lastScreenshotWritten) {
			return 1;
		}
		if (!manualClock) {
			// A frame not drawn, or a present that did not wait for the display: the frame is waited out here.
			const double left = FrameInterval() - (Time::realtimeSinceStartup() - last);
			if (left > 0.0005) {
				// Cut to whole milliseconds, so the wait errs on the short side: 0.0107 s left
				// becomes 10 ms.
				SDL_Delay(static_cast<Uint32>(left * 1000));
			}
		}
	}
	return 0;
}

// One frame, in a fixed order: input hooks see the events just polled, fixed updates come before
// the normal update, and routines resume after it. Objects marked for destruction are flushed only
// after drawing, so they last until the frame has been shown.
void App::Step(double dt) {
	// Written as a negation so that a NaN is caught as well as a negative step.
	if (!(dt >= 0)) {
		dt = 0;
	}
	if (manualClock) {
		manualClock->Advance(dt);
	}
	Time::AdvanceFrame(dt);
	PollEvents();
	RunHooks(Phase::Input);
	scene->RunStart();
	fixedAccumulator += Time::deltaTime();
	// The same tolerance as the routines' waits: steps summed in floating point fall a hair short.
	while (fixedAccumulator + 1e-9 >= Time::fixedDeltaTime()) {
		// The remainder is carried over: with a fixed step of 0.02 and 0.05 gathered, two updates
		// run and 0.01 waits for the next frame.
		fixedAccumulator -= Time::fixedDeltaTime();
		scene->RunFixedUpdate();
	}
	scene->RunUpdate();
	scene->Routines().RunFrame();
	RunHooks(Phase::AfterUpdate);
	scene->RunLateUpdate();
	RunHooks(Phase::BeforeRender);
	Render();
	scene->FlushDestroyed();
	scene->Routines().RunEndOfFrame();
	RunHooks(Phase::EndOfFrame);
}

void App::RunFor(double seconds, double dt) {
	if (!(dt > 0)) {
		Console::Warning("App: RunFor needs a frame step above 0.");
		return;
	}
	// Rounds up to whole frames, so 0.055 s at 0.01 takes six. The small subtraction keeps a
	// quotient a hair above 5 from becoming a sixth frame.
	const auto frames = static_cast<int64_t>(std::ceil(seconds / dt - 1e-9));
	for (int64_t i = 0; i < frames && !quitRequested; ++i) {
		Step(dt);
	}
}

void App::Pause(bool value) {
	// Repeated requests for the same state end here, so the scene is told only of changes.
	if (paused == value) {
		return;
	}
	paused = value;
	scene->RunApplicationPause(value);
}

// Screenshot and pixel requests are served after the render hooks have drawn and before Present,
// so they read the finished picture of this frame.
void App::Render() {
	renderer->Clear(background);
	RunHooks(Phase::Render);
	// A window closed or a quit asked for during this frame still gets the screenshot of its last frame.
	if (quitRequested && !options.screenshot.empty() && screenshotPath.empty() && !lastScreenshotWritten) {
		screenshotPath = options.screenshot;
	}
	if (!screenshotPath.empty()) {
		lastScreenshotWritten = renderer->Screenshot(screenshotPath);
		screenshotPath.clear();
	}
	if (framePixelsRequest) {
		// Taken out first, so the callback may ask for the frame after this one.
		FramePixels deliver = std::move(framePixelsRequest);
		// A moved-from function is left in an unspecified state; setting it to null makes sure the
		// request is not served twice.
		framePixelsRequest = nullptr;
		deliver(renderer->ReadPixels(), renderer->Width(), renderer->Height());
	}
	renderer->Present();
}

// Follows the display's refresh rate when it is known, about 8.3 ms at 120 Hz. Without a window or
// a reported rate it falls back to a sixtieth of a second.
double App::FrameInterval() const {
	SDL_DisplayMode mode;
	if (renderer->Window() && SDL_GetWindowDisplayMode(renderer->Window(), &mode) == 0 && mode.refresh_rate > 0) {
		return 1.0 / mode.refresh_rate;
	}
	return 1.0 / 60.0;
}

// Empties the whole event queue each frame. The app acts on an event first and then passes it to
// the event hooks, so a hook for a resize already finds the new screen size.
void App::PollEvents() {
	if (!renderer->HasVideo()) {
		return;
	}
	SDL_Event event;
	while (SDL_PollEvent(&event)) {
		if (event.type == SDL_QUIT) {
			Quit();
		} else if (event.type == SDL_WINDOWEVENT) {
			// Uncovered, resized or shown again: what was on screen may be gone.
			renderer->Invalidate();
			if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
				Pause(true);
			} else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
				Pause(false);
			} else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
				Device::SetScreen(renderer->Width(), renderer->Height(), Device::Dpi());
			}
		}
		// Copied for each event, so a hook can add or remove hooks during the loop; such a change
		// takes effect from the next event.
		const std::vector<EventHook> current = eventHooks;
		for (const EventHook& hook : current) {
			Guarded("event", [&] { hook.run(event); });
		}
	}
}

uint64_t App::AddFrameHook(Phase phase, std::function<void()> hook) {
	// Frame and event hooks draw from one counter, so an id belongs to a single hook across both
	// lists.
	const uint64_t id = nextHookId++;
	hooks.push_back({id, phase, std::move(hook)});
	return id;
}

void App::RemoveFrameHook(uint64_t id) {
	// An id that is not in the list removes nothing, so removing a hook twice does no harm.
	std::erase_if(hooks, [id](const Hook& hook) { return hook.id == id; });
}

uint64_t App::AddEventHook(std::function<void(const SDL_Event&)> hook) {
	const uint64_t id = nextHookId++;
	eventHooks.push_back({id, std::move(hook)});
	return id;
}

void App::RemoveEventHook(uint64_t id) {
	std::erase_if(eventHooks, [id](const EventHook& hook) { return hook.id == id; });
}

void App::RunHooks(Phase phase) {
	// A copy: hooks may add or remove hooks.
	const std::vector<Hook> current = hooks;
	// Hooks of a phase run in the order they were added. One removed by an earlier hook still runs
	// this time, since the copy holds it, so what it captured must outlive the pass.
	for (const Hook& hook : current) {
		if (hook.phase == phase && hook.run) {
			Guarded(PhaseName(phase), hook.run);
		}
	}
}

} // namespace Engine
