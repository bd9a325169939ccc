#include "bench/support/BenchSupport.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Console.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// The main thread's time for a sound's first play (its decode included) while a music loop decodes on a
// worker, as at every change of page music: each of the game's sound effects over SDL's dummy device, which
// mixes on its own thread as a sound card's driver does.

namespace {

namespace fs = std::filesystem;
using QuillBench::Clock;

void BM_FirstPlayWhileMusicDecodes(benchmark::State& state) {
	Engine::Console::Capture quiet;
	::setenv("SDL_AUDIODRIVER", "dummy", 0);
	if (!Engine::Audio::Open()) {
		state.SkipWithError("no audio device");
		return;
	}
	const fs::path folder = QuillBench::ResourceFolder() / "Audio";
	std::vector<fs::path> effects;
	for (const auto& entry : fs::directory_iterator(folder)) {
		if (entry.path().extension() == ".ogg" && entry.path().filename().string().rfind("music_", 0) != 0) {
			effects.push_back(entry.path());
		}
	}
	std::vector<double> times;
	for (auto _ : state) {
		for (const fs::path& effect : effects) {
			auto music = Engine::AudioClip::Load(folder / "music_page_home.ogg");
			Engine::AudioSource loop;
			loop.SetClip(music);
			loop.SetLoop(true);
			loop.Play();
			auto clip = Engine::AudioClip::Load(effect);
			Engine::AudioSource once;
			once.SetClip(clip);
			const auto start = Clock::now();
			once.Play();
			times.push_back(QuillBench::MsSince(start));
			while (!music->DecodeDone()) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
	}
	state.counters["effects"] = static_cast<double>(effects.size());
	QuillBench::ReportPercentiles(state, times, "first_play_");
	Engine::Audio::Close();
}
BENCHMARK(BM_FirstPlayWhileMusicDecodes)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
