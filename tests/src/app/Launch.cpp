/*
 * Starts the game headless for tests and isolates each start in a process of its own. InChild runs
 * the test program again with only the current test and an index; the child repeats the test body
 * up to that launch, writes its result as JSON and exits, and the parent reads the file. Within a
 * child, Launch sets up folders and recorders, composes the scene and steps it frame by frame,
 * with input fed as SDL events. Environment variables carry the index and the folders from parent
 * to child.
 */
#include "Launch.h"

#include "app/GameScene.h"
#include "app/UIController.h"
#include "core/framework/EventLog.h"
#include "core/pages/ILoadProgress.h"
#include "core/pages/LoaderHelper.h"
#include "core/pages/ScreenManager.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Console.h"
#include "platform/base/DateTime.h"
#include "platform/time/Time.h"
#include "platform/base/WallClock.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"
#include "platform/resources/Resources.h"
#include "platform/threading/Task.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/HeadlessUi.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace QuillTest {

using Json = nlohmann::json;

namespace {

// Has the form "Suite.Name", which --gtest_filter takes as it is. Outside a running test it is
// empty.
std::string CurrentTestName() {
	const auto* info = testing::UnitTest::GetInstance()->current_test_info();
	return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// The number of the next launch within the current test.
int NextLaunchIndex() {
	static std::string test;
	static int next = 0;
	// Counting restarts with each test, so three launches get 0, 1 and 2. A child counts the same
	// way, so a test must make its InChild calls in the same order on each run.
	if (CurrentTestName() != test) {
		test = CurrentTestName();
		next = 0;
	}
	return next++;
}

std::filesystem::path AnswersFolder() {
	// The fallback name contains the process id, which differs in a child, so the parent passes
	// its own folder on.
	if (const char* folder = std::getenv("QUILL_LAUNCH_DIR"))
		return folder;
	return std::filesystem::temp_directory_path() /
	       ("quill-launch-" + std::to_string(::getpid()) + "-" + CurrentTestName());
}

std::optional<Json> ReadAnswer(const std::filesystem::path& path) {
	std::optional<std::string> text = Engine::ReadFile(path);
	if (!text)
		return std::nullopt;
	// With exceptions switched off, broken text gives a discarded value, which is treated like a
	// missing answer.
	Json answer = Json::parse(*text, nullptr, false);
	if (answer.is_discarded())
		return std::nullopt;
	return answer;
}

} // namespace

// A child leaves the folder alone, because its parent has yet to read the answer there and later
// children read the earlier ones.
void CleanUpLaunches() {
	// QUILL_KEEP_LAUNCHES keeps the children's logs for a look after a failure.
	if (!InChildProcess() && !std::getenv("QUILL_KEEP_LAUNCHES"))
		std::filesystem::remove_all(AnswersFolder());
}

bool InChildProcess() {
	return std::getenv("QUILL_LAUNCH_INDEX") != nullptr;
}

namespace {
// Set by TestFolder in the parent and handed on by InChild. It stays empty when a test asks for no
// folder.
std::filesystem::path currentFolder;
}

std::filesystem::path TestFolder(const std::string& prefix) {
	// In a child this is the parent's folder, so successive launches of a test find each other's
	// saved data.
	if (const char* folder = std::getenv("QUILL_LAUNCH_FOLDER"))
		return folder;
	currentFolder =
	    std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "-" + CurrentTestName());
	return currentFolder;
}

// In the parent this starts a child and waits for its answer. In the child the same call either
// returns a stored answer or runs the body and never returns.
Json InChild(const std::function<Json()>& body) {
	const int index = NextLaunchIndex();
	const std::filesystem::path answers = AnswersFolder();
	const std::filesystem::path answer = answers / (std::to_string(index) + ".json");
	if (const char* wanted = std::getenv("QUILL_LAUNCH_INDEX")) {
		// An earlier launch has already run in its own process. Its stored answer lets the test
		// body go on to the wanted one.
		if (std::stoi(wanted) != index)
			return ReadAnswer(answer).value_or(Json{{"died", true}});
		std::string text;
		// A std::exception becomes an answer that carries its text, while a crash leaves no file
		// at all.
		try {
			text = body().dump();
		} catch (const std::exception& error) {
			text = Json{{"died", true}, {"error", error.what()}}.dump();
		}
		Engine::WriteFileAtomic(answer, text);
		// Skip the tear-down of a half-run game; the answer is written.
		std::fflush(nullptr);
		::_exit(0);
	}
	std::filesystem::create_directories(answers);
	// A leftover answer would be taken for this launch's result if the child died before writing.
	std::filesystem::remove(answer);
	const std::string filter = "--gtest_filter=" + CurrentTestName();
	// Resolved through /proc, so this needs Linux.
	const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
	const pid_t pid = ::fork();
	if (pid == 0) {
		::setenv("QUILL_LAUNCH_INDEX", std::to_string(index).c_str(), 1);
		// The child runs exactly the current test, whichever shard of the program its parent was.
		::unsetenv("GTEST_TOTAL_SHARDS");
		::unsetenv("GTEST_SHARD_INDEX");
		::unsetenv("GTEST_SHARD_STATUS_FILE");
		::setenv("QUILL_LAUNCH_DIR", answers.c_str(), 1);
		if (!currentFolder.empty())
			::setenv("QUILL_LAUNCH_FOLDER", currentFolder.c_str(), 1);
		const std::string log = (answers / (std::to_string(index) + ".log")).string();
		// Standard output goes to the log first, then standard error is pointed at the same file.
		if (std::FILE* out = std::freopen(log.c_str(), "w", stdout))
			(void)out;
		::dup2(::fileno(stdout), 2);
		::execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
		::_exit(127);
	}
	int status = 0;
	::waitpid(pid, &status, 0);
	// The answer file decides, not the exit status. Without a file, the status and the log's path
	// are returned for the failure message.
	std::optional<Json> result = ReadAnswer(answer);
	if (!result)
		return Json{{"died", true}, {"status", status}, {"log", (answers / (std::to_string(index) + ".log")).string()}};
	return *result;
}

namespace {

// Records every progress value the loader hub passes on.
class ProgressRecorder : public Pelkan::ILoadProgress {
public:
	void BeginLoad() override {}
	void RenewProgress(float currentProgress) override { values.push_back(currentProgress); }
	void LoadCompleted() override {}
	void HideProgress(bool) override {}
	std::vector<float> values;
};

} // namespace

// The capture begins when this object is made, ahead of the constructor's body, so lines logged
// while the scene is composed are kept too.
struct Launch::State {
	Engine::Console::Capture capture;
	ProgressRecorder progress;
	Json events = Json::array();
	uint64_t eventToken = 0;
};

Launch::Launch(const std::filesystem::path& dataDir, Options options) : state(std::make_unique<State>()) {
	// The resource root comes from the variable's former value. A package folder is put into the
	// variable only afterwards, so it reaches just the code that reads the variable later.
	const char* resources = std::getenv("QUILLMOOR_RESOURCES");
	Engine::Resources::SetRoot(resources ? resources : "resources");
	if (!options.packageFolder.empty())
		::setenv("QUILLMOOR_RESOURCES", options.packageFolder.c_str(), 1);
	Engine::Device::SetPersistentDataPath(dataDir);
	Engine::PreferenceStore::ResetForTests();
	Engine::Input::Reset();
	Gridwell::UIController::ApplicationVersion = options.version;
	Pelkan::LoaderHelper::Register("TestRecorder", &state->progress);
	// The handler captures this launch, so the destructor has to remove it by its token.
	state->eventToken = Pelkan::EventLog::Instance().OnEvent.Add(Engine::Delegate<std::shared_ptr<Pelkan::EventEntity>>(
	    std::function<void(std::shared_ptr<Pelkan::EventEntity>)>([this](std::shared_ptr<Pelkan::EventEntity> event) {
		    Json parameters = Json::object();
		    for (const auto& [name, value] : event->Parameters)
			    parameters[name] = Pelkan::EventValueText(value);
		    state->events.push_back({{"category", static_cast<int>(event->EventCategory)},
		                             {"sub", event->SubCategory},
		                             {"third", event->ThirdCategory},
		                             {"remark", event->Remark},
		                             {"parameters", parameters}});
	    })));
	Engine::App::Options appOptions;
	appOptions.headless = true;
	appOptions.windowWidth = options.width;
	appOptions.windowHeight = options.height;
	appOptions.dataDir = dataDir.string();
	app = std::make_unique<Engine::App>(appOptions);
	Engine::Device::SetScreen(options.width, options.height, 160);
	// The last chance to change settings before the scene is built; the app and the data folder
	// are ready by now.
	if (options.beforeCompose)
		options.beforeCompose();
	Gridwell::GameScene::Compose(*app);
}

Launch::~Launch() {
	// Both registrations lead into state, which goes away with this object.
	Pelkan::LoaderHelper::UnRegister("TestRecorder");
	Pelkan::EventLog::Instance().OnEvent.RemoveToken(state->eventToken);
}

bool AllowedProblem(const std::string& line) {
	static const std::vector<std::string> allowed = {
	    // No sound card on a test machine: sounds play silently.
	    "Audio: no audio device",
	    // The offline default ships no certificates, so the backend cannot log in.
	    "登陆FireBase API失败",
	    // The store's catalogue factory comes with the store screens; until then the list is empty.
	    "No default catalogue is installed",
	};
	// A line is allowed when it contains one of the texts anywhere.
	for (const std::string& text : allowed)
		if (line.find(text) != std::string::npos)
			return true;
	return false;
}

void WallClockOnTheManualClock() {
	// The origin is the present minus the running time, so the clock starts at the real time and
	// then moves with the game's. At 12:00:10 with 10 seconds run it is 12:00:00, and at 15
	// seconds the clock reads 12:00:15.
	const Engine::DateTime origin = Engine::DateTime::UtcNow().AddSeconds(-Engine::Time::realtimeSinceStartup());
	Engine::WallClock::SetSource([origin] { return origin.AddSeconds(Engine::Time::realtimeSinceStartup()); });
}

void WithoutTournament() {
	// A start level at the largest int lies beyond any level a test plays.
	Gridwell::ConfigHelper::Instance().GroupLeaderboardStartLevel = std::numeric_limits<int>::max();
}

Launch::Options WithoutTournamentOptions() {
	Launch::Options options;
	options.beforeCompose = WithoutTournament;
	return options;
}

void SkipDailyChests() {
	Gridwell::UserInfo::Instance().SetLastGetDailyRewardDate(Engine::DateTime(9999, 12, 31));
}

void SkipHomeGuides() {
	// A reference, so the flags are set in the profile itself and not in a copy.
	Gridwell::GuidContext& guide = Gridwell::UserInfo::Instance().GuidContext();
	guide.HasTipPlayQuotes = true;
	guide.HasTipPlayDailupuzzle = true;
	guide.HasTipQuest = true;
	guide.HasTipChangeTheme = true;
}

std::vector<std::string> UnexpectedProblems(const std::vector<std::string>& problems) {
	std::vector<std::string> unexpected;
	for (const std::string& line : problems)
		if (!AllowedProblem(line))
			unexpected.push_back(line);
	return unexpected;
}

void Launch::Frame() {
	app->Step(1.0 / 60.0);
}

bool Launch::RunUntilHome(double maxSeconds) {
	// Seconds are game time at 60 frames each, so a limit of 2 means at most 120 frames however
	// long they really take.
	for (int frame = 0; frame < maxSeconds * 60; ++frame) {
		if (CurrentScreen() == "Home")
			return true;
		// The start-up parses on pool threads; waiting for them keeps the frame count the same on a busy
		// machine.
		if (frame % 10 == 0)
			Engine::Task::WaitAllForTests();
		Frame();
	}
	return CurrentScreen() == "Home";
}

void Launch::Settle(double seconds) {
	// 1.5 seconds are 90 frames, with a wait for the pool threads before frames 0, 10 and so on up
	// to 80.
	for (int frame = 0; frame < seconds * 60; ++frame) {
		if (frame % 10 == 0)
			Engine::Task::WaitAllForTests();
		Frame();
	}
}

std::string Launch::CurrentScreen() const {
	// Without a screen manager the name is empty, which RunUntilHome takes as not there yet.
	Pelkan::ScreenManager* screens = Pelkan::ScreenManager::Exists() ? Pelkan::ScreenManager::Instance() : nullptr;
	return screens ? screens->CurrentScreenId() : std::string();
}

std::vector<std::string> Launch::Lines() const {
	std::vector<std::string> lines;
	for (const auto& line : state->capture.Lines())
		lines.push_back(line.text);
	return lines;
}

std::vector<std::string> Launch::Problems() const {
	std::vector<std::string> lines;
	// Whatever isn't on the plain log channel counts as a problem.
	for (const auto& line : state->capture.Lines())
		if (line.channel != Engine::Console::Channel::Log)
			lines.push_back(line.text);
	return lines;
}

bool Launch::Logged(const std::string& text) const {
	return state->capture.Contains(text);
}

Json Launch::Events() const {
	return state->events;
}

std::vector<float> Launch::Progress() const {
	return state->progress.values;
}

// Only queues the key press; the caller has to step a frame for the game to act on it.
void Launch::PressBack() {
	SDL_Event event{};
	event.type = SDL_KEYDOWN;
	event.key.keysym.sym = SDLK_ESCAPE;
	Engine::Input::FeedSdlEvent(event);
}

void Launch::Tap(Engine::GameObject* object) {
	Engine::RectTransform* rect = Engine::RectTransform::Of(object);
	const Engine::RectF local = rect->rect();
	// The middle of the rectangle, taken in its own coordinates so that the pivot's place doesn't
	// matter.
	Engine::Vector2 at = rect->LocalToScreenPoint({local.x + local.width / 2, local.y + local.height / 2});
	// FeedMouse flips y for the reference height; a window of another height needs the point moved to match.
	at.y += static_cast<float>(SCREEN_HEIGHT - app->GetOptions().windowHeight);
	// Press and release get a frame each, so the game sees the button held before it is let go.
	FeedMouse(SDL_MOUSEBUTTONDOWN, at);
	Frame();
	FeedMouse(SDL_MOUSEBUTTONUP, at);
	Frame();
}

void Launch::Pause() {
	app->Pause(true);
}

} // namespace QuillTest
