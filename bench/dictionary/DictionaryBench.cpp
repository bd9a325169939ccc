#include "bench/support/ComposedGame.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "platform/app/App.h"
#include "platform/ui/CanvasGroup.h"
#include "play/words/DictionaryPopup.h"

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
using QuillBench::Clock;
using QuillBench::Ms;
using QuillBench::ResourceFolder;
using namespace Gridwell;

void BM_FirstDictionaryOpen(benchmark::State& state) {
	for (auto _ : state) {
		const fs::path data = fs::temp_directory_path() / ("quill-bench-dictionary-" + std::to_string(::getpid()));
		fs::remove_all(data);
		fs::create_directories(data);
		const fs::path resources = ResourceFolder();
		fs::copy_file(resources / "cloud" / "WordDictionary" / "Dictionary.json", data / "Dictionary.json");
		Engine::App* app = QuillBench::ComposedAtHome(data, 120);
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
