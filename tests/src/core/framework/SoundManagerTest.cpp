/*
 * Plays sounds through the sound manager and judges the result by its child objects, its lists of
 * playing and looping sources, and the state of those sources. The fixture builds a table of three
 * rows that share one half-second clip, and Start hands it over with two switches, one for music
 * and one for effects. Time moves only when a test calls Frame, so the moment a sound ends is
 * exact. Start has to come before the calls to Play, since it passes in the table they look ids up
 * in.
 */
#include "core/framework/SoundManager.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Console.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "tests/support/SilentAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Pelkan;
namespace fs = std::filesystem;

namespace {

// A sound manager on the silent back end, so sounds end exactly on the manual clock.
class SoundManagerTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Audio that an earlier test left open is closed first, so that the driver name set next
		// applies when it is opened again.
		Engine::Audio::Close();
		driver.Set("no-such-driver");
		// The process id keeps test runs going on at the same time out of each other's folder.
		folder = fs::temp_directory_path() / ("quill_sounds_" + std::to_string(::getpid()));
		fs::create_directories(folder);
		clip = Engine::AudioClip::Load(QuillTest::WriteSilentWav(folder / "half.wav", 0.5, 8000));

		manager = Engine::GameObject::Create("sounds")->AddComponent<SoundManager>();
		// Only the first row has the flag for looping from the start, so a plain Start leaves one
		// loop playing, at volume 0.8.
		list = {
		    {"music_page_home", clip, SoundType::Music, true, 0.8f},
		    {"music_page_game", clip, SoundType::Music, false, 1},
		    {"btn-click", clip, SoundType::SoundEffect, false, 1},
		};
	}
	void TearDown() override {
		Engine::Audio::Close();
		driver.Restore();
		fs::remove_all(folder);
	}

	// The switches go in as functions that read the fixture's fields, so a test can flip music or
	// sound later without calling Initial again.
	void Start(bool musicOn = true, bool soundOn = true) {
		music = musicOn;
		sound = soundOn;
		manager->Initial(
		    list, [this] { return music; }, [this] { return sound; });
	}

	// Moves the manual clock and the engine's frame time by the same amount before the scene
	// updates, so both agree during the update. Destroyed objects are removed at the end.
	void Frame(double seconds) {
		clock.Advance(seconds);
		Engine::Time::AdvanceFrame(seconds);
		scene.RunStart();
		scene.RunUpdate();
		scene.FlushDestroyed();
	}

	// Names of the live child objects of the manager.
	std::vector<std::string> Children() {
		// Removes objects already marked for destruction, so a stopped sound disappears from the
		// list without a frame having to pass.
		scene.FlushDestroyed();
		std::vector<std::string> names;
		for (Engine::GameObject* child : manager->gameObject()->Children()) {
			names.push_back(child->Name());
		}
		return names;
	}

	Engine::ManualClock clock;
	Engine::Scene scene;
	QuillTest::AudioDriverOverride driver;
	fs::path folder;
	std::shared_ptr<Engine::AudioClip> clip;
	SoundManager* manager = nullptr;
	std::vector<SoundInfo> list;
	bool music = true;
	bool sound = true;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(SoundManagerTest, InitialFillsTheTableAndStartsTheAutoPlayLoops) {
	// Repeats an id already in the table. Four rows are reported, three entries remain, and the
	// later row wins with volume 0.5.
	list.push_back({"btn-click", nullptr, SoundType::SoundEffect, false, 0.5f});
	Engine::Console::Capture capture;
	Start();
	EXPECT_TRUE(capture.Contains("初始化音频资源,总数:4"));
	EXPECT_EQ(manager->_SoundInfos.size(), 3u);
	EXPECT_FLOAT_EQ(manager->_SoundInfos["btn-click"].clipVolume, 0.5f);
	EXPECT_EQ(Children(), (Names{"sound_music_page_home"}));
	ASSERT_EQ(manager->loopingAudioSources.size(), 1u);
	EXPECT_FLOAT_EQ(manager->loopingAudioSources[0].audioSource->volume(), 0.8f);
}

TEST_F(SoundManagerTest, EachSwitchSilencesOnlyItsKind) {
	struct Case {
		bool musicOn;
		bool soundOn;
		Names children;
	};
	const Case cases[] = {
	    {true, true, {"sound_music_page_game", "sound_btn-click"}},
	    {false, true, {"sound_btn-click"}},
	    {true, false, {"sound_music_page_game"}},
	    {false, false, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::to_string(c.musicOn) + std::to_string(c.soundOn));
		// Turns off the loop that would start by itself, so that the children come from the two
		// Play calls alone.
		list[0].playAndLoopOnStart = false;
		Start(c.musicOn, c.soundOn);
		manager->Play("music_page_game", true, 0);
		manager->Play("btn-click");
		EXPECT_EQ(Children(), c.children);
		// The same manager serves all four cases, so both kinds are stopped to let the next case
		// begin without children.
		manager->Stop(SoundType::Music);
		manager->Stop(SoundType::SoundEffect);
	}
}

TEST_F(SoundManagerTest, AnUnknownIdIsLoggedOnlyWhenASwitchIsOn) {
	Start(false, false);
	{
		Engine::Console::Capture capture;
		manager->Play("nope");
		// With both switches off, Play ends without reporting the unknown id. One switch turned on
		// is enough to bring the message out.
		EXPECT_TRUE(capture.Lines().empty());
	}
	sound = true;
	Engine::Console::Capture capture;
	manager->Play("nope");
	EXPECT_TRUE(capture.Contains("There is no Sound Info with the given id: nope"));
}

TEST_F(SoundManagerTest, EffectsOverlapAndAreClearedAtTheNextPlayOnceEnded) {
	Start(false, true);
	manager->Play("btn-click");
	manager->Play("btn-click");
	EXPECT_EQ(Children(), (Names{"sound_btn-click", "sound_btn-click"}));
	Frame(0.6);
	// Both clips ended at 0.5 seconds, but their objects stay: a passing frame does not clear
	// them. The next Play removes the two and adds its own, which leaves one.
	EXPECT_EQ(Children().size(), 2u);
	manager->Play("btn-click");
	EXPECT_EQ(Children(), (Names{"sound_btn-click"}));
}

TEST_F(SoundManagerTest, ALoopThatStillPlaysIsNotStartedTwice) {
	Start();
	manager->Play("music_page_home", true, 0);
	manager->SetSoundTypeOnOff(SoundType::Music, true);
	// Three seconds are six times the clip's length, so the source has to be looping for the next
	// Play to find it still busy.
	Frame(3);
	manager->Play("music_page_home", true, 0);
	EXPECT_EQ(Children(), (Names{"sound_music_page_home"}));
	EXPECT_EQ(manager->loopingAudioSources.size(), 1u);

	// A one-shot play of the same id is not a loop and may still overlap it.
	manager->Play("music_page_home");
	EXPECT_EQ(Children().size(), 2u);
}

TEST_F(SoundManagerTest, SwitchingMusicOffAndOnRestartsTheAutoPlayRows) {
	Start();
	// A reference that turns false once its object is destroyed, taken beforehand to prove that
	// switching off removed the object and did not just silence it.
	Engine::Ref<Engine::GameObject> first = manager->loopingAudioSources.at(0).object;
	// The field is flipped before the call, so the switch function and the argument agree
	// whichever of them is read.
	music = false;
	manager->SetSoundTypeOnOff(SoundType::Music, false);
	EXPECT_EQ(Children(), Names{});
	EXPECT_FALSE(first);
	music = true;
	manager->SetSoundTypeOnOff(SoundType::Music, true);
	EXPECT_EQ(Children(), (Names{"sound_music_page_home"}));
	ASSERT_EQ(manager->loopingAudioSources.size(), 1u);
	EXPECT_TRUE(manager->loopingAudioSources[0].audioSource->IsPlaying());
}

TEST_F(SoundManagerTest, ADelayedSoundWaitsThenPlaysItsLength) {
	Start(false, true);
	manager->Play("btn-click", false, 0.5f);
	// The raw pointer stays usable through the frames below because ended sounds are cleared by a
	// later Play, and none follows.
	Engine::AudioSource* source = manager->playingAudioSources.at(0).audioSource.get();
	// The wait and the clip take half a second each, so the sound ends at 1.0. The checks fall at
	// 0.25, still waiting but already counted as playing, at 0.75, in the clip, and at 1.25, after
	// the end.
	Frame(0.25);
	EXPECT_TRUE(source->IsPlaying());
	Frame(0.5);
	EXPECT_TRUE(source->IsPlaying());
	Frame(0.5);
	EXPECT_FALSE(source->IsPlaying());
}

TEST_F(SoundManagerTest, StopByIdOrKindEndsAndRemovesTheSounds) {
	Start();
	manager->Play("btn-click");
	manager->Play("music_page_game", true, 0);
	// Stopping by id also reaches a loop that the manager started by itself.
	manager->Stop("music_page_home");
	EXPECT_EQ(Children(), (Names{"sound_btn-click", "sound_music_page_game"}));
	manager->Stop(SoundType::SoundEffect);
	EXPECT_EQ(Children(), (Names{"sound_music_page_game"}));
	EXPECT_TRUE(manager->playingAudioSources.empty());
}

TEST_F(SoundManagerTest, MusicVolumeChangesOnlyThatPlayingLoop) {
	Start();
	manager->Play("music_page_game", true, 0);
	manager->SetMusicVolum("music_page_game", 0.3f);
	// Index 0 is the loop started by Initial and index 1 the one added here. The first keeps its
	// 0.8.
	EXPECT_FLOAT_EQ(manager->loopingAudioSources[0].audioSource->volume(), 0.8f);
	EXPECT_FLOAT_EQ(manager->loopingAudioSources[1].audioSource->volume(), 0.3f);
}
