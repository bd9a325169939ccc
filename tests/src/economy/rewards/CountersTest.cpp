/*
 * Tests the coin counter and the score button on a headless canvas, one frame of a sixtieth of a
 * second at a time. Watch steps the app and notes each new text with its frame, so the tests can
 * check both the order of the numbers and their timing. Sounds are sampled in the same loop,
 * because a sound object may be gone by the end. The score button is driven by events instead and
 * needs frames just for its removal.
 */
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/SoundManager.h"
#include "core/themes/KvText.h"
#include "data/profile/UserInfo.h"
#include "economy/rewards/CoinController.h"
#include "economy/rewards/ScoreButton.h"
#include "platform/app/App.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/SilentAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

namespace Gridwell {
namespace {

namespace fs = std::filesystem;

// The coin counter on a headless canvas, with a sound table that knows the collect sound.
class CountersTest : public testing::Test {
protected:
	void SetUp() override {
		// Both systems are installed before the first object is made, so that the steps below
		// drive tweens and layout.
		Engine::Tweens::Install(app);
		Engine::UISystem::Install(app);
		canvas = QuillTest::MakeCanvas();
		// The process id keeps test processes that run side by side out of each other's folder.
		folder = fs::temp_directory_path() / ("quill-counters-" + std::to_string(::getpid()));
		fs::create_directories(folder);
		auto clip = Engine::AudioClip::Load(QuillTest::WriteSilentWav(folder / "clip.wav", 0.5, 8000));
		sounds = Engine::GameObject::Create("Sounds")->AddComponent<Pelkan::SoundManager>();
		sounds->Initial(
		    {{"collect_coins", clip, Pelkan::SoundType::SoundEffect, false, 1}}, [] { return true; },
		    [] { return true; });

		Engine::GameObject* object = Engine::RectTransform::Create("Coins", canvas);
		counter = object->AddComponent<CoinController>();
		counter->coinsText = Engine::RectTransform::Create("Number", object)->AddComponent<Engine::Text>();
		counter->coinsText->SetFontSize(55);
		counter->animateTo = QuillTest::Box("CoinIcon", object, 0, 0, 96, 96);
		counter->animationContainer = QuillTest::Box("Flights", canvas, 0, 0, 1080, 1920);
		// A bare rectangle stands in for the coin's artwork; the flight needs nothing more.
		counter->coinTemplate = [](Engine::GameObject* parent) {
			return Engine::RectTransform::Create("FlyingCoin", parent);
		};
		// In frames, a flight takes 30 and the next coin leaves 6 later.
		counter->animationDuration = 0.5f;
		counter->delayBetweenCoins = 0.1f;
		app.Step(1.0 / 60.0);
	}
	void TearDown() override { fs::remove_all(folder); }

	// The distinct texts the counter shows over the given seconds, with the frame of each.
	std::vector<std::pair<std::string, int>> Watch(double seconds) {
		// The first entry is the text before any step, with frame 0, so a change made by the call
		// under test itself is seen too.
		std::vector<std::pair<std::string, int>> shown{{counter->coinsText->text(), 0}};
		for (int frame = 1; frame <= seconds * 60; ++frame) {
			app.Step(1.0 / 60.0);
			SampleSounds();
			if (counter->coinsText->text() != shown.back().first)
				shown.emplace_back(counter->coinsText->text(), frame);
		}
		return shown;
	}
	void SampleSounds() {
		for (Engine::GameObject* child : sounds->gameObject()->Children())
			if (child->Name() == "sound_collect_coins")
				collectSounds.insert(child->LifeToken().lock());
	}
	static std::vector<std::string> Texts(const std::vector<std::pair<std::string, int>>& shown) {
		std::vector<std::string> texts;
		for (const auto& [text, frame] : shown)
			texts.push_back(text);
		return texts;
	}

	Engine::App app{QuillTest::HeadlessOptions(1080, 1920)};
	Engine::GameObject* canvas = nullptr;
	fs::path folder;
	Pelkan::SoundManager* sounds = nullptr;
	CoinController* counter = nullptr;
	std::set<std::shared_ptr<const void>> collectSounds;
};

TEST_F(CountersTest, ACountUpStepsByOneUpToSixAndInFifthsAbove) {
	counter->SetCoinsText(95, false);
	counter->SetCoinsText(100, true);
	const auto small = Watch(0.5);
	// "96" comes first because SetCoinsText shows the first step at once; "95" is never seen.
	EXPECT_EQ(Texts(small), (std::vector<std::string>{"96", "97", "98", "99", "100"}));
	EXPECT_EQ(small[1].second - small[0].second, 3) << "0.05 s apart";
	// A difference of 100 goes up by a fifth, 20 at a time. The list ends with the target twice;
	// on screen the repeat changes nothing, so Watch reports 200 once.
	EXPECT_EQ(CoinController::CountSteps(100, 200), (std::vector<int>{120, 140, 160, 180, 200, 200}));
	counter->SetCoinsText(200, true);
	EXPECT_EQ(Texts(Watch(0.5)), (std::vector<std::string>{"120", "140", "160", "180", "200"}));
}

TEST_F(CountersTest, ADecreaseShowsAtOnceAndIsNeverOverwrittenByAnEarlierCountUp) {
	counter->SetCoinsText(300, false);
	counter->SetCoinsText(250, true);
	EXPECT_EQ(counter->coinsText->text(), "250");
	counter->SetCoinsText(400, true);
	// Stops the count to 400 halfway. Its remaining steps have to be cancelled, or they would
	// write over the 260 set next.
	Watch(0.1);
	counter->SetCoinsText(260, true);
	EXPECT_EQ(Texts(Watch(0.5)), (std::vector<std::string>{"260"}));
}

TEST_F(CountersTest, TheDigitsShrinkAtEachPowerOfTen) {
	// The size drops at 10000, 100000 and 1000000, and the value just below each limit still has
	// the larger one. The final 20 checks that the digits grow back.
	const std::pair<int, int> cases[] = {{9999, 55},   {10000, 48},   {99999, 48}, {100000, 40},
	                                     {999999, 40}, {1000000, 36}, {20, 55}};
	for (const auto& [coins, size] : cases) {
		counter->SetCoinsText(coins, false);
		EXPECT_EQ(counter->coinsText->fontSize(), size) << coins;
	}
}

TEST_F(CountersTest, FourCoinsLandOneByOneWithThreeCollectSounds) {
	counter->SetCoinsText(200, false);
	std::vector<Engine::RectTransform*> cells;
	// One start cell for each coin to be added.
	for (int i = 0; i < 4; ++i)
		cells.push_back(QuillTest::Box("Cell", canvas, 100.0f * i, 400, 80, 80));
	counter->AnimateCoins(200, 204, cells);
	const auto shown = Watch(1.5);
	EXPECT_EQ(Texts(shown), (std::vector<std::string>{"200", "201", "202", "203", "204"}));
	// The duration of 0.5 s is 30 frames, and the number waits for the landing, not for the start
	// of the flight.
	EXPECT_EQ(shown[1].second, 30) << "the first coin lands after its flight";
	EXPECT_EQ(collectSounds.size(), 3u);
	// Equal amounts must leave the number as it is, even though cells are given.
	counter->AnimateCoins(204, 204, cells);
	EXPECT_EQ(Texts(Watch(1)), (std::vector<std::string>{"204"}));
}

TEST_F(CountersTest, TheScoreButtonFollowsEveryScoreChange) {
	UserInfo::Instance().SetGameScore(12);
	Engine::GameObject* object = Engine::RectTransform::Create("Score", canvas);
	// Kept inactive until the label is assigned, so the button does not come to life without a
	// text to write to.
	object->SetActive(false);
	auto* score = object->AddComponent<ScoreButton>();
	Engine::GameObject* label = Engine::RectTransform::Create("Text", object);
	label->AddComponent<Engine::Text>();
	score->scoreText = label->AddComponent<KvText>();
	object->SetActive(true);
	score->SetActive(true, true);
	EXPECT_EQ(score->scoreText->Text(), "12");
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::ScoreChanged(), Engine::MakeArgs(57));
	EXPECT_EQ(score->scoreText->Text(), "57");
	score->SetActive(false, false);
	EXPECT_FALSE(object->ActiveSelf());
	Engine::GameObject::Destroy(object);
	// The object is really removed during a step. The event after it has nothing to check: a
	// handler still registered would reach a destroyed button.
	app.Step(1.0 / 60.0);
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::ScoreChanged(), Engine::MakeArgs(58));
}

} // namespace
} // namespace Gridwell
