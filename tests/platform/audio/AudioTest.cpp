#include "platform/audio/Audio.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Console.h"
#include "platform/time/Time.h"
#include "tests/support/SilentAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

const fs::path OGG = fs::path(QUILL_AUDIO_TEST_DATA) / "tone.ogg";

// Both back ends: "dummy" opens SDL's device without sound hardware, a driver that does not exist
// leaves the mixer closed and the silent back end in charge.
class AudioTest : public ::testing::TestWithParam<const char*> {
protected:
	void SetUp() override {
		Audio::Close();
		driver.Set(GetParam());
		folder = fs::temp_directory_path() / ("quill_audio_" + std::to_string(::getpid()));
		fs::create_directories(folder);
		wav = QuillTest::WriteSilentWav(folder / "half.wav", 0.5, 22050);
	}
	void TearDown() override {
		Audio::Close();
		driver.Restore();
		fs::remove_all(folder);
	}
	bool Real() const { return std::string(GetParam()) == "dummy"; }

	void Frame(double seconds) {
		clock.Advance(seconds);
		Time::AdvanceFrame(seconds);
		Audio::Update();
	}

	ManualClock clock;
	QuillTest::AudioDriverOverride driver;
	fs::path folder;
	fs::path wav;
};

} // namespace

TEST_P(AudioTest, OpensTheDeviceOrFallsBackToSilenceWithOneWarning) {
	Console::Capture capture;
	EXPECT_EQ(Audio::Open(), Real());
	EXPECT_EQ(Audio::Open(), Real());
	EXPECT_EQ(Audio::IsSilent(), !Real());
	EXPECT_EQ(capture.Count("sounds play silently"), Real() ? 0u : 1u);
}

TEST_P(AudioTest, ClipsLoadFromOggAndWavWithTheirLengths) {
	auto wavClip = AudioClip::Load(wav);
	auto oggClip = AudioClip::Load(OGG);
	ASSERT_TRUE(wavClip);
	ASSERT_TRUE(oggClip);
	EXPECT_EQ(wavClip->name(), "half");
	EXPECT_EQ(oggClip->name(), "tone");
	EXPECT_NEAR(wavClip->length(), 0.5, 0.01);
	EXPECT_NEAR(oggClip->length(), 0.75, 0.01);
	EXPECT_EQ(wavClip->Chunk() != nullptr, Real());
	// An OGG clip holds no samples until it first plays.
	EXPECT_FALSE(oggClip->HasSamples());
	EXPECT_EQ(oggClip->Chunk() != nullptr, Real());
	EXPECT_EQ(oggClip->HasSamples(), Real());
}

// Music is seconds of samples: a loop decodes on a worker and starts at a later frame, counting as
// playing from the call on; a clip dropped while it decodes waits for the worker.
TEST_P(AudioTest, AnOggLoopDecodesOffTheMainThreadAndPlaysFromTheCallOn) {
	auto clip = AudioClip::Load(OGG);
	ASSERT_TRUE(clip);
	AudioSource source;
	source.SetClip(clip);
	source.SetLoop(true);
	source.Play();
	EXPECT_TRUE(source.IsPlaying());
	for (int frame = 0; frame < 400 && Real() && !clip->HasSamples(); ++frame) {
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
		Frame(0.016);
	}
	EXPECT_EQ(clip->HasSamples(), Real());
	Frame(0.016);
	EXPECT_TRUE(source.IsPlaying());
	source.Stop();
	EXPECT_FALSE(source.IsPlaying());

	auto dropped = AudioClip::Load(OGG);
	auto other = std::make_unique<AudioSource>();
	other->SetClip(dropped);
	other->SetLoop(true);
	other->Play();
	other.reset();
	dropped.reset();
}

// The mixing thread holds the audio lock while it mixes, and every play, stop and volume change takes it: a
// decode that held it (SDL_mixer's own loader does) would stall them all for as long as it runs.
TEST_P(AudioTest, AnOggClipDecodesWhileAnotherThreadHoldsTheAudioLock) {
	if (!Real()) {
		GTEST_SKIP() << "the silent back end decodes nothing";
	}
	ASSERT_TRUE(Audio::Open());
	auto clip = AudioClip::Load(OGG);
	ASSERT_TRUE(clip);
	std::mutex mutex;
	std::condition_variable changed;
	bool locked = false;
	bool release = false;
	std::thread holder([&] {
		std::vector<SDL_AudioDeviceID> open;
		for (SDL_AudioDeviceID id = 1; id < 16; ++id) {
			if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) {
				SDL_LockAudioDevice(id);
				open.push_back(id);
			}
		}
		std::unique_lock lock(mutex);
		locked = !open.empty();
		changed.notify_all();
		changed.wait(lock, [&] { return release; });
		for (SDL_AudioDeviceID id : open) {
			SDL_UnlockAudioDevice(id);
		}
		SDL_TLSCleanup();
	});
	{
		std::unique_lock lock(mutex);
		changed.wait(lock, [&] { return locked || release; });
	}
	auto decode = std::async(std::launch::async, [&] { return clip->Chunk() != nullptr; });
	// Only a stuck decode ever waits this long; a working one is done in milliseconds.
	const bool finished = decode.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
	{
		std::lock_guard lock(mutex);
		release = true;
	}
	changed.notify_all();
	holder.join();
	ASSERT_TRUE(locked) << "no open audio device found to hold";
	EXPECT_TRUE(finished) << "the decode waited for the audio lock";
	EXPECT_TRUE(decode.get());
}

// What the game's decoder makes of a clip is what SDL_mixer makes of it: the device's rate, channels and format.
TEST_P(AudioTest, AnOggClipDecodesToTheSamplesTheMixerItselfWouldMake) {
	if (!Real()) {
		GTEST_SKIP() << "the silent back end decodes nothing";
	}
	ASSERT_TRUE(Audio::Open());
	auto clip = AudioClip::Load(OGG);
	ASSERT_TRUE(clip);
	const Mix_Chunk* ours = clip->Chunk();
	ASSERT_TRUE(ours);
	Mix_Chunk* reference = Mix_LoadWAV(OGG.string().c_str());
	ASSERT_TRUE(reference) << Mix_GetError();
	EXPECT_EQ(ours->alen, reference->alen);
	const size_t samples = std::min(ours->alen, reference->alen) / sizeof(int16_t);
	const auto* a = reinterpret_cast<const int16_t*>(ours->abuf);
	const auto* b = reinterpret_cast<const int16_t*>(reference->abuf);
	int worst = 0;
	for (size_t i = 0; i < samples; ++i) {
		worst = std::max(worst, std::abs(a[i] - b[i]));
	}
	EXPECT_LE(worst, 2) << "the samples differ from the mixer's own decode";
	Mix_FreeChunk(reference);
}

TEST_P(AudioTest, AnOggClipThatCannotBeDecodedPlaysSilentlyWithOneLogLine) {
	// Valid headers, with the body cut off after them.
	std::ifstream in(OGG, std::ios::binary);
	std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::string head = bytes.substr(0, 200);
	std::string tail = bytes.substr(bytes.rfind("OggS"));
	std::ofstream(folder / "cut.ogg", std::ios::binary) << head << tail;
	auto clip = AudioClip::Load(folder / "cut.ogg");
	ASSERT_TRUE(clip);
	Console::Capture capture;
	EXPECT_EQ(clip->Chunk(), nullptr);
	EXPECT_EQ(clip->Chunk(), nullptr);
	EXPECT_EQ(capture.Count("cannot decode clip"), Real() ? 1u : 0u);
	AudioSource source;
	source.SetClip(clip);
	source.Play();
}

TEST_P(AudioTest, MissingOrBrokenFilesGiveNoClipAndALogLine) {
	std::ofstream(folder / "broken.wav") << "not a sound";
	for (const fs::path& file : {folder / "absent.ogg", folder / "broken.wav"}) {
		Console::Capture capture;
		EXPECT_FALSE(AudioClip::Load(file));
		EXPECT_TRUE(capture.Contains(file.string()));
	}
}

TEST_P(AudioTest, ManySourcesPlayAtOnceAndStopOnTheirOwn) {
	auto clip = AudioClip::Load(wav);
	std::vector<std::unique_ptr<AudioSource>> sources;
	for (int i = 0; i < 40; ++i) {
		sources.push_back(std::make_unique<AudioSource>());
		sources.back()->SetClip(clip);
		sources.back()->SetLoop(true);
		sources.back()->Play();
	}
	for (const auto& source : sources) {
		EXPECT_TRUE(source->IsPlaying());
	}
	sources[3]->Stop();
	EXPECT_FALSE(sources[3]->IsPlaying());
	EXPECT_TRUE(sources[4]->IsPlaying());
	sources[3]->Play();
	EXPECT_TRUE(sources[3]->IsPlaying());
}

TEST_P(AudioTest, VolumeStaysBetweenZeroAndOne) {
	AudioSource source;
	source.SetVolume(2);
	EXPECT_FLOAT_EQ(source.volume(), 1);
	source.SetVolume(-1);
	EXPECT_FLOAT_EQ(source.volume(), 0);
	source.SetVolume(0.25f);
	EXPECT_FLOAT_EQ(source.volume(), 0.25f);
}

TEST_P(AudioTest, ADelayedSourceCountsAsPlayingWhileItWaits) {
	AudioSource source;
	source.SetClip(AudioClip::Load(wav));
	source.PlayDelayed(0.5);
	EXPECT_TRUE(source.IsPlaying());
	Frame(0.25);
	EXPECT_TRUE(source.IsPlaying());
	source.Stop();
	Frame(0.5);
	EXPECT_FALSE(source.IsPlaying());
}

// The real device keeps its own time; without one, sources follow the frame clock.
class SilentAudioTest : public AudioTest {};

TEST_P(SilentAudioTest, SoundsKeepTheirTime) {
	auto clip = AudioClip::Load(wav);
	AudioSource once, delayed, looped;
	for (AudioSource* source : {&once, &delayed, &looped}) {
		source->SetClip(clip);
	}
	looped.SetLoop(true);
	once.Play();
	looped.Play();
	delayed.PlayDelayed(0.25);
	Frame(0.375);
	EXPECT_TRUE(once.IsPlaying());
	Frame(0.25);
	EXPECT_FALSE(once.IsPlaying());
	EXPECT_TRUE(delayed.IsPlaying());
	Frame(0.25);
	EXPECT_FALSE(delayed.IsPlaying());
	Frame(10);
	EXPECT_TRUE(looped.IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioTest, ::testing::Values("dummy", "no-such-driver"),
                         [](const auto& info) { return std::string(info.param) == "dummy" ? "Device" : "Silent"; });
INSTANTIATE_TEST_SUITE_P(Backends, SilentAudioTest, ::testing::Values("no-such-driver"),
                         [](const auto&) { return std::string("Silent"); });
