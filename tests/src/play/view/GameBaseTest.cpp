/*
 * Exercises the shared behaviour of a game view: its play clock, state changes, combo count, tool
 * use, layout shifts and shake. The fixture supplies a test view, a level source, a steppable app
 * and a record of analytics events. Tests start levels, step time and leave or complete them, then
 * compare the recorded events and the view's own values. Several tests listen on the global event
 * manager and remove their handler before their locals go out of scope.
 */
#include "play/view/GameBase.h"

#include "ViewFixture.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/GameContext.h"
#include "platform/ui/RectTransform.h"

namespace Gridwell {
namespace {

using Pelkan::EventCategory;

class GameBaseTest : public ViewFixture {};

TEST_F(GameBaseTest, ThePlayClockAddsUpEveryVisitUntilTheLevelIsCompleted) {
	TestView* view = MakeView();
	view->Initial();
	// Two visits are broken off by BeforeHide and a third runs to completion, so the clock must
	// carry over: 2 + 3 + 4 = 9 seconds in the single EndPlay event.
	for (double seconds : {2.0, 3.0}) {
		ASSERT_TRUE(view->StartLevel(nullptr, PlayMode::Normal, "Home"));
		Run(seconds);
		view->BeforeHide();
	}
	ASSERT_TRUE(view->StartLevel(nullptr, PlayMode::Normal, "LevelCompletePage"));
	Run(4);
	view->CompleteLevel(source.current, true);

	const auto starts = Events(EventCategory::StartPlay);
	ASSERT_EQ(starts.size(), 3u);
	// Times counts the starts of this level, so the third start reports 3. FirstPlay is still True
	// on it, because the level has not been completed yet; being started before does not clear it.
	EXPECT_EQ(Parameter(*starts[2], "Times"), "3");
	EXPECT_EQ(Parameter(*starts[2], "Source"), "LevelCompletePage");
	EXPECT_EQ(Parameter(*starts[2], "FirstPlay"), "True");
	const auto ends = Events(EventCategory::EndPlay);
	ASSERT_EQ(ends.size(), 1u);
	EXPECT_EQ(Parameter(*ends[0], "PlayTime"), "9");
	EXPECT_EQ(Parameter(*ends[0], "IsFirstPllay"), "True");
	EXPECT_EQ(Parameter(*ends[0], "Level"), "5");
	EXPECT_EQ(view->GameState(), GameState::End);
	EXPECT_EQ(view->completions, 1);
	EXPECT_EQ(source.backups, 2);
}

TEST_F(GameBaseTest, ARestoredCompleteLevelEndsBeforeItStartsWithNoPlayTime) {
	source.mode = PlayMode::DailyChallenge;
	// The source hands over a level that is already complete, so the end is handled inside
	// StartLevel, before any play time exists.
	source.restoreCompleted = true;
	TestView* view = MakeView();
	view->Initial();
	Engine::Console::Capture capture;
	ASSERT_TRUE(view->StartLevel(nullptr, PlayMode::DailyChallenge, "DailyPuzzleMainPopup"));

	ASSERT_EQ(events.size(), 2u);
	// The order matters here: EndPlay is logged before StartPlay. With no start time recorded, the
	// play time falls back to 0 and the console notes the missing timing data for the mode and
	// level number.
	EXPECT_EQ(events[0]->EventCategory, EventCategory::EndPlay);
	EXPECT_EQ(Parameter(*events[0], "PlayTime"), "0");
	EXPECT_EQ(events[1]->EventCategory, EventCategory::StartPlay);
	EXPECT_EQ(Parameter(*events[1], "FirstPlay"), "False");
	EXPECT_TRUE(capture.Contains("[DailyChallenge-5]找不到起始计时数据"));
	EXPECT_EQ(view->GameState(), GameState::End);
}

TEST_F(GameBaseTest, GameStateHandlersReadTheOldState) {
	TestView* view = MakeView();
	std::vector<std::pair<int, int>> seen;
	const uint64_t token = Pelkan::EventManager::Instance().RegisterEventHandler(
	    Pelkan::EventId::GameStateChanged(),
	    Engine::Delegate<const Engine::Args&>(std::function<void(const Engine::Args&)>([&](const Engine::Args& data) {
		    // Each entry pairs the state the view holds during the event with the new state in
		    // argument 1. The view still reports the old state, equal to argument 0, so handlers
		    // run before the change is stored.
		    seen.emplace_back(static_cast<int>(view->GameState()),
		                      static_cast<int>(*Engine::ArgAt<GameState>(data, 1)));
		    EXPECT_EQ(*Engine::ArgAt<GameState>(data, 0), view->GameState());
	    })));
	view->StartLevel(nullptr, PlayMode::Normal, "Home");
	view->BeforeHide();
	// The state is already None after BeforeHide, so this call must add no third entry to the
	// list.
	view->SetGameState(GameState::None);
	Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::GameStateChanged(), token);
	EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}})) << "a repeated value raises nothing";
}

TEST_F(GameBaseTest, TwoCorrectWordsInARowRaiseTheFirstComboAndAWrongWordResetsSilently) {
	TestView* view = MakeView();
	view->StartLevel(nullptr, PlayMode::Normal, "Home");
	std::vector<std::pair<int, bool>> combos;
	const uint64_t token = Pelkan::EventManager::Instance().RegisterEventHandler(
	    Pelkan::EventId::ShowComboEffects(),
	    Engine::Delegate<const Engine::Args&>(std::function<void(const Engine::Args&)>([&](const Engine::Args& data) {
		    combos.emplace_back(*Engine::ArgAt<int>(data, 0), *Engine::ArgAt<bool>(data, 1));
	    })));
	// The running count goes 1, 2, 3, 0, 1. An event carries the count less one and is raised from
	// the second right word on, giving 1 and 2. The wrong word and the single right word after it
	// raise nothing, while the maximum stays at 3.
	for (bool success : {true, true, true, false, true})
		view->SetContinueSelectWord(success);
	Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::ShowComboEffects(), token);
	EXPECT_EQ(combos, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}}));
	EXPECT_EQ(view->CurrentContinueSelectCorrectWord(), 1);
	EXPECT_EQ(view->MaxContinueSelectCorrectWord(), 3);
}

TEST_F(GameBaseTest, UsingAToolCountsItRefreshesPaidCoinsAndLogsHowItWasPaid) {
	struct Case {
		const char* type;
		int coins;
		// Null marks a tool for which no use counter is kept.
		const char* counter;
		const char* paid;
	};
	const Case cases[] = {
	    {"Shuffle", 50, "UseShuffleToolTimes", "Coin"},
	    {"LettersHint", 0, "UseLettersHintTimes", "Free"},
	    {"Search", 100, "UseSearchToolTimes", "Coin"},
	    {"Bee", 0, nullptr, "Free"},
	};
	TestView* view = MakeView();
	view->StartLevel(nullptr, PlayMode::Normal, "Home");
	std::vector<std::pair<int, bool>> refreshed;
	GameViewHooks::SetCoinsText = [&refreshed](int coins, bool animate) { refreshed.emplace_back(coins, animate); };
	UserInfo& user = UserInfo::Instance();
	// The balance stays at 300 through all the cases: the call reports a use but does not take the
	// coins, so a refresh shows 300 whatever the tool cost.
	user.SetCoins(300);
	for (const Case& c : cases) {
		refreshed.clear();
		// OtherInfo belongs to the singleton user and may already hold counts, so the check is
		// relative. The contains test keeps a missing key from being read as a number and counts
		// it as 0.
		const int before = c.counter && user.OtherInfo.contains(c.counter) ? user.OtherInfo[c.counter].get<int>() : 0;
		view->DealWhenUseTool(c.type, c.coins);
		if (c.counter) {
			EXPECT_EQ(user.OtherInfo[c.counter], before + 1) << c.type;
		}
		using Refreshes = std::vector<std::pair<int, bool>>;
		// A tool with a price refreshes the coin text once, animated; a free one leaves it alone.
		const Refreshes expected = c.coins > 0 ? Refreshes{{300, true}} : Refreshes{};
		EXPECT_EQ(refreshed, expected) << c.type;
		// Events pile up over the cases, so the last one belongs to the current tool.
		const auto used = Events(EventCategory::UseTool).back();
		EXPECT_EQ(used->SubCategory, c.type);
		EXPECT_EQ(used->ThirdCategory, c.paid) << c.type;
		EXPECT_EQ(Parameter(*used, "Coin"), std::to_string(c.coins));
		EXPECT_EQ(Parameter(*used, "GameCategory"), "Crush");
	}
	EXPECT_FALSE(user.OtherInfo.contains("UseBeeTimes"));
}

TEST_F(GameBaseTest, TallScreensRaiseTheLayoutAndAFreedBannerLowersItOnce) {
	struct Case {
		float width, height, dpi;
		float raised;
	};
	// 1080 x 2340 at 480 dpi is 780 dp and taller than the reference; 1080 x 1920 at 480 is 640 dp; 1536 x
	// 2048 at 320 is 1024 dp but wider.
	const Case cases[] = {{1080, 2340, 480, 100}, {1080, 1920, 480, 0}, {1536, 2048, 320, 0}};
	auto& context = Pelkan::Model::GameContext::Instance();
	for (const Case& c : cases) {
		context.SetScreenWidth(c.width);
		context.SetScreenHeight(c.height);
		context.SetDPI(c.dpi);
		TestView* view = MakeView();
		view->bottomCotainer = Engine::RectTransform::Create("Bottom", view->gameObject());
		// The starting offsets of 170 and 740 are what the shifts are measured from: a raised
		// screen ends at 270 and 840.
		Engine::RectTransform::Of(view->bottomCotainer)->SetAnchoredPosition({0, 170});
		view->boardContainer = Engine::RectTransform::Of(Engine::RectTransform::Create("Board", view->gameObject()));
		view->boardContainer->SetOffsetMin({0, 740});
		view->Initial();
		view->BeforeFirstShow();
		EXPECT_EQ(Engine::RectTransform::Of(view->bottomCotainer)->anchoredPosition().y, 170 + c.raised) << c.height;
		EXPECT_EQ(view->boardContainer->offsetMin().y, 740 + c.raised) << c.height;
		if (c.raised == 0) {
			// A banner that goes away gives its height to the board, once per view.
			UserInfo::Instance().SetRemoveAds(true);
			// With ads removed, the freed banner height is subtracted from both containers: 170 -
			// 180 = -10 and 740 - 180 = 560.
			GameViewHooks::BannerHeightInPixels = [] { return 180.0f; };
			// The event and the show are repeated to prove that the second round moves nothing; a
			// second shift would leave the bottom container at -190.
			for (int show = 0; show < 2; ++show) {
				Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::AdjustForAd());
				view->StartLevel(nullptr, PlayMode::Normal, "Home");
				view->BeforeShow();
			}
			EXPECT_EQ(Engine::RectTransform::Of(view->bottomCotainer)->anchoredPosition().y, 170 - 180) << c.height;
			EXPECT_EQ(view->boardContainer->offsetMin().y, 740 - 180) << c.height;
			// The user outlives the case, so ads are switched back on before the next view is
			// built.
			UserInfo::Instance().SetRemoveAds(false);
		}
		// The view is destroyed inside the loop, so it does not answer the AdjustForAd event meant
		// for the next case's view.
		Engine::GameObject::Destroy(view->gameObject());
		app.Step(0.016);
	}
}

TEST_F(GameBaseTest, AShakeSwingsTenUnitsEachWayAndEndsWhereItStarted) {
	TestView* view = MakeView();
	Engine::RectTransform* rect = Engine::RectTransform::Of(Engine::RectTransform::Create("Tools", view->gameObject()));
	rect->SetAnchoredPosition({40, 0});
	// Four swings from 40 go to 50, 30, 50 and back to 40, which makes three turning points.
	view->ShakeContainer(rect, 4);
	// The turning points, in order, frame by frame over a quarter of a second.
	std::vector<float> turns;
	float previous = 40, direction = 0;
	for (int frame = 0; frame < 15; ++frame) {
		app.Step(1.0 / 60.0);
		const float x = rect->anchoredPosition().x;
		// A frame without movement keeps the last direction, so standing still is not taken for a
		// turn. The direction starts at 0, so the first movement is not one either.
		const float now = x > previous ? 1.0f : x < previous ? -1.0f : direction;
		if (direction != 0 && now != direction)
			turns.push_back(previous);
		direction = now;
		previous = x;
	}
	// Each swing takes a step of the clock's frames, so it turns within a frame of its end.
	ASSERT_EQ(turns.size(), 3u);
	EXPECT_NEAR(turns[0], 50, 1.5);
	EXPECT_NEAR(turns[1], 30, 1.5);
	EXPECT_NEAR(turns[2], 50, 1.5);
	// Compared exactly, unlike the turns: the last swing must land on the start, or repeated
	// shakes would make the container drift.
	EXPECT_EQ(rect->anchoredPosition().x, 40);
}

} // namespace
} // namespace Gridwell
