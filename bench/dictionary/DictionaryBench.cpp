#include "app/GameScene.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CanvasGroup.h"
#include "play/words/DictionaryPopup.h"
#include "tests/support/HeadlessUi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// The first dictionary open of a run in the composed game, with the shipped dictionary already in the data
// folder: from the popup's opening to its first page, every frame a whole app frame on a 1080 x 1920 headless
// screen. The file is parsed on a pool task; the counters say how long the main thread's longest frame took and
// how long the player waited for the page. The services are made once per process, so this runs once.

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace Gridwell;

fs::path ResourceFolder() {
	if (const char* folder = std::getenv("QUILLMOOR_RESOURCES"))
		return folder;
	for (fs::path at = fs::current_path(); !at.empty() && at != at.root_path(); at = at.parent_path())
		if (fs::exists(at / "resources" / "LevelFiles"))
			return at / "resources";
	return "resources";
}

double Ms(Clock::time_point from, Clock::time_point to) {
	return std::chrono::duration<double, std::milli>(to - from).count();
}

void BM_FirstDictionaryOpen(benchmark::State& state) {
	for (auto _ : state) {
		const fs::path data = fs::temp_directory_path() / ("quill-bench-dictionary-" + std::to_string(::getpid()));
		fs::remove_all(data);
		fs::create_directories(data);
		const fs::path resources = ResourceFolder();
		fs::copy_file(resources / "cloud" / "WordDictionary" / "Dictionary.json", data / "Dictionary.json");
		Engine::Resources::SetRoot(resources);
		Engine::Device::SetPersistentDataPath(data);
		Engine::App::Options options = QuillTest::HeadlessOptions();
		options.dataDir = data.string();
		// Kept past the run: the scene's tear-down is not part of the measure.
		auto* app = new Engine::App(options);
		GameScene::Compose(*app);
		for (int frame = 0; frame < 2000 && Pelkan::ScreenManager::Instance()->CurrentScreenId() != "Home"; ++frame)
			app->Step(1.0 / 60.0);
		for (int frame = 0; frame < 120; ++frame)
			app->Step(1.0 / 60.0);
		auto* popup = static_cast<DictionaryPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("DictionaryPopup"));
		const auto opened = Clock::now();
		Pelkan::PopupManager::Instance()->Insert("DictionaryPopup",
		                                         Engine::MakeArgs(std::vector<std::string>{"AARDVARK"}));
		std::vector<double> frames;
		bool shown = false;
		// Up to 30 s of frames, until the loading cover is gone.
		for (int frame = 0; frame < 1800 && !shown; ++frame) {
			const auto start = Clock::now();
			app->Step(1.0 / 60.0);
			frames.push_back(Ms(start, Clock::now()));
			shown = popup && popup->_CanvasGroup && popup->_CanvasGroup->alpha <= 0 && !popup->_WordList.empty();
		}
		if (!shown) {
			state.SkipWithError("the dictionary's first page never came");
			break;
		}
		state.counters["first_page_ms"] = Ms(opened, Clock::now());
		state.counters["longest_frame_ms"] = *std::max_element(frames.begin(), frames.end());
		state.counters["frames"] = static_cast<double>(frames.size());
		fs::remove_all(data);
	}
}
BENCHMARK(BM_FirstDictionaryOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
