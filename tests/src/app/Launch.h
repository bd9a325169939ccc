#pragma once

#include "platform/app/App.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Capture;
class GameObject;
} // namespace Engine

namespace QuillTest {

// The game's services are process-wide objects made once, so every launch of the game runs in a fresh
// process of its own: the test program runs again with only the current test, replays the answers of the
// launches before this one and runs the body of this one, handing back what it saw as JSON. A child that
// dies answers {"died": true}. Code of a test that changes files before a launch runs again in every
// child; guard it with InChildProcess.
nlohmann::json InChild(const std::function<nlohmann::json()>& body);
bool InChildProcess();
// Removes the answers the launches of the current test left.
void CleanUpLaunches();
// A data folder for the current test, the same in its children.
std::filesystem::path TestFolder(const std::string& prefix);

// What a headless launch on this machine may warn about; anything else is a fault of the build.
bool AllowedProblem(const std::string& line);
// The problems of a launch outside that list.
std::vector<std::string> UnexpectedProblems(const std::vector<std::string>& problems);

// The wall clock follows the launch's manual clock (the level-complete page's bar sweeps measure it).
void WallClockOnTheManualClock();

// Keeps the group tournament from opening (it opens from passed level 22 with a popup over Home), for plays
// of other features on profiles past that level. Called before the scene is built (Options::beforeCompose).
void WithoutTournament();
// Marks the daily chests claimed for good, for plays of other features on a profile past level 1 (Home
// offers them once per internet day as a popup over everything).
void SkipDailyChests();
// Marks Home's feature introductions as seen, for plays of a profile past the levels that offer them
// (each is a modal guide over Home until its button is tapped).
void SkipHomeGuides();

// One launch of the whole game, headless on the manual clock, over a data folder that survives it.
class Launch {
public:
	struct Options {
		std::string version = "1.0.0";
		int width = 1080;
		int height = 1920;
		// Folder standing for the package's files (certificates, shipped cloud folder); empty: resources.
		std::string packageFolder;
		// Set before the scene is built (settings of a deployment, hooks).
		std::function<void()> beforeCompose;
	};

	Launch(const std::filesystem::path& dataDir, Options options);
	Launch(const std::filesystem::path& dataDir) : Launch(dataDir, Options{}) {}
	~Launch();

	Engine::App& App() { return *app; }
	void Frame();
	// Runs frames of 1/60 s, letting pool tasks finish, until Home is the current screen or the time is up;
	// false when it never came.
	bool RunUntilHome(double maxSeconds = 10);
	// Lets pool tasks finish and the frames deliver their results, for about the given seconds.
	void Settle(double seconds);
	std::string CurrentScreen() const;
	// The lines logged since the launch began.
	std::vector<std::string> Lines() const;
	bool Logged(const std::string& text) const;
	// The warning and error lines logged since the launch began.
	std::vector<std::string> Problems() const;
	// Every analytics event handed to the event log: category number, sub-category, third category, remark.
	nlohmann::json Events() const;
	std::vector<float> Progress() const;
	// Sends the back key through the input path the app reads.
	void PressBack();
	// Taps the middle of the object's rectangle through the pointer path, a frame down and a frame up.
	void Tap(Engine::GameObject* object);
	void Pause();

private:
	struct State;
	std::unique_ptr<State> state;
	std::unique_ptr<Engine::App> app;
};

// Options whose only set-up is WithoutTournament.
Launch::Options WithoutTournamentOptions();

// A test whose launches share one fresh data folder, removed with the launches afterwards.
class LaunchTest : public testing::Test {
protected:
	explicit LaunchTest(std::string prefix) : prefix(std::move(prefix)) {}

	void SetUp() override {
		folder = TestFolder(prefix);
		if (InChildProcess()) {
			return;
		}
		std::filesystem::remove_all(folder);
		std::filesystem::create_directories(folder);
	}
	void TearDown() override {
		std::filesystem::remove_all(folder);
		CleanUpLaunches();
	}

	std::filesystem::path folder;

private:
	std::string prefix;
};

} // namespace QuillTest
