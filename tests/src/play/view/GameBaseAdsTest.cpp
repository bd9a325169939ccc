/*
 * Checks when a game view allows an interstitial, offers a rating prompt and shows its two ad
 * tips. The view runs against a fake ad layer and a fake level source, both owned by the fixture,
 * while the player's state sits in the UserInfo singleton that SetUp resets for each test. Tests
 * change that state, then call the view directly or raise events on the fake ad layer. What the
 * view did is read back from return values, the tip on show, the console, or flags in the user's
 * guide context.
 */
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "economy/ads/IAd.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/base/WallClock.h"
#include "platform/scene/GameObject.h"
#include "play/game/IGamePlay.h"
#include "platform/ui/RectTransform.h"
#include "play/guide/GuidUI.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameBase.h"
#include "play/view/ToolButtonUI.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

using Pelkan::Ads::AdContext;

// The ad layer as the view asks it: an interstitial is ready unless told otherwise.
class ReadyAds : public Pelkan::Ads::IMobileAds {
public:
	// Hands out the public event set by reference, so a test that invokes an event on ads.events
	// reaches the listeners the view added through this call.
	Pelkan::Ads::AdEventSet& Events() override { return events; }
	bool EnableShowBannerAd() override { return false; }
	void ShowBannerAd() override {}
	void HideBannerAd() override {}
	bool EnableShowInterstitialAd() override { return interstitialReady; }
	void ShowInterstitialAd() override { ++interstitialsShown; }
	bool EnableShowRewardAd() override { return true; }
	void ShowRewardAd(std::shared_ptr<Pelkan::Ads::RewardInfo>) override {}
	void RemoveAds() override {}
	double GetBannerHeightInPixels() override { return 100; }

	Pelkan::Ads::AdEventSet events;
	bool interstitialReady = true;
	int interstitialsShown = 0;
};

// A source that only holds the level in play.
class HeldSource : public IGamePlay {
public:
	GameCategory Category() const override { return GameCategory::Crush; }
	PlayMode Mode() const override { return PlayMode::Normal; }
	bool LoadLevelsCompleted() const override { return true; }
	Engine::Event<>& LoadLevelsCompletedAction() override { return action; }
	Engine::Event<std::shared_ptr<PackInfo>>& AfterLoadLevelPackN() override { return packs; }
	std::optional<LevelFiles> ReadLevelFiles() override { return {}; }
	bool LoadLevelData(const LevelFiles&) override { return true; }
	const std::vector<std::shared_ptr<PackInfo>>& GetAllLevelData() override { return all; }
	// The argument is ignored and the same shared level is returned by each of the level getters,
	// so a change the test makes to source.level is what the view sees.
	std::shared_ptr<ActiveLevel> GetActiveLevel(const std::shared_ptr<LevelData>&) override { return level; }
	void BackupMaxLevelPlayData() override {}
	void BeforePlay(const std::shared_ptr<ActiveLevel>&) override {}
	void PlayOver(const std::shared_ptr<ActiveLevel>&) override {}
	std::shared_ptr<ActiveLevel> CurrentActiveLevel() const override { return level; }
	void SetNextLevelIndices() override {}
	std::shared_ptr<ActiveLevel> GetMaxLevelInfo() override { return level; }
	std::shared_ptr<LevelData> GetNextLevel() override { return nullptr; }
	std::string GetCategoryName(const LevelData&) override { return {}; }
	bool CanPlay() override { return true; }
	int MaxLevelNumber() override { return 1; }
	int GetCurrentLevel() override { return 1; }
	nlohmann::ordered_json GetSaveData() override { return {}; }
	bool LoadData(const nlohmann::ordered_json&) override { return true; }
	GameBase* GameView() const override { return nullptr; }
	void SetGameView(GameBase*) override {}
	void AfterCreateLayout() override {}
	void DoWhenLevelInitiaCompleted() override {}

	std::shared_ptr<ActiveLevel> level;

private:
	Engine::Event<> action;
	Engine::Event<std::shared_ptr<PackInfo>> packs;
	std::vector<std::shared_ptr<PackInfo>> all;
};

// The smallest concrete view: the hooks it must override do nothing, except that AfterShow counts
// its calls, which tells a test that the show ran through.
class View : public GameBase {
public:
	IGamePlay* GamePlay() override { return source; }
	void AfterSynachronizedData() override {}
	Engine::Routine CompleteLevelCore(std::shared_ptr<ActiveLevel>, bool, bool) override { co_return; }
	std::vector<ToolButtonUI*> GetToolButtons() override { return {}; }
	void RenewToolButton(const std::string&, int) override {}
	void AfterShow() override { ++afterShows; }

	// Not owned; it points at the fixture's source and must be set before Initial.
	IGamePlay* source = nullptr;
	int afterShows = 0;
};

class GameBaseAdsTest : public testing::Test {
protected:
	void SetUp() override {
		// The ad layer is registered by raw pointer to a fixture member, so TearDown clears it
		// before that member is destroyed.
		Pelkan::Ads::IMobileAds::SetCurrent(&ads);
		Engine::GameObject* guides = Engine::RectTransform::Create("Guides");
		guides->AddComponent<GuidUI>()->BuildView(guides);
		source.level = std::make_shared<ActiveLevel>(GameCategory::Crush, PlayMode::Normal);
		source.level->levelData = std::make_shared<LevelData>();
		source.level->levelSaveData = std::make_shared<LevelSaveData>(*source.level->levelData);
		source.level->levelSaveData->StartTimes = 1;
		// The user is a singleton, so values left by an earlier test would carry over; ads,
		// rating, spending, tips and the session count all start from known values.
		UserInfo& user = UserInfo::Instance();
		user.SetRemoveAds(false);
		user.SetRateStar(1);
		user.SetCosts(Engine::Decimal());
		user.GuidContext() = {};
		user.GameContext().SetCompletedLevelsInCurrentSession(0);
	}

	void TearDown() override {
		// One test freezes the clock, which is global, so the real one is put back after each
		// test.
		Engine::WallClock::Reset();
		Pelkan::Ads::IMobileAds::SetCurrent(nullptr);
	}

	View* MakeView() {
		// The tool buttons sit in holders around the tip mask.
		Engine::GameObject* object = Engine::GameObject::Create("View");
		// Creation order sets the sibling order the tip test relies on: watch-ad holder 0, mask 1,
		// shuffle holder 2.
		Engine::GameObject* watchHolder = Engine::GameObject::Create("WatchAdHolder", object);
		Engine::GameObject::Create("Mask", object);
		Engine::GameObject* shuffleHolder = Engine::GameObject::Create("ShuffleHolder", object);
		auto* view = object->AddComponent<View>();
		view->watchAdButton = Engine::GameObject::Create("WatchAd", watchHolder);
		view->watchAdButton->AddComponent<ToolButtonUI>();
		view->shuffleButton = Engine::GameObject::Create("Shuffle", shuffleHolder);
		view->shuffleButton->AddComponent<ToolButtonUI>();
		view->source = &source;
		view->Initial();
		// Hidden after Initial, so a view starts with no watch-ad button on screen; the tip test
		// switches it on itself.
		view->watchAd->gameObject()->SetActive(false);
		return view;
	}

	Engine::App app{QuillTest::HeadlessOptions(32, 32)};
	ReadyAds ads;
	HeldSource source;
};

TEST_F(GameBaseAdsTest, InterstitialsFollowTheLevelTheShowsSinceTheLastAndTheTimeSinceItClosed) {
	View* view = MakeView();
	// The clock is frozen at one instant, so the seconds since the last ad are exact however long
	// the loops take.
	const Engine::DateTime now = Engine::DateTime::UtcNow();
	Engine::WallClock::SetSource([now] { return now; });
	UserInfo& user = UserInfo::Instance();
	// The values sit on both sides of each limit: 8 falls below the first level with ads, 20 and
	// 21 straddle the early stage, and 9, 11 and 21 seconds straddle the 10 and 20 second gaps.
	// Together they give 3 x 3 x 2 x 2 x 3 = 108 combinations.
	for (int passed : {8, 20, 21})
		for (int shows : {1, 2, 3})
			for (int completed : {0, 1})
				for (bool spender : {false, true})
					for (int seconds : {9, 11, 21}) {
						user.SetPassedLevel(passed);
						view->_InterstitialAdLevel = shows;
						user.GameContext().SetCompletedLevelsInCurrentSession(completed);
						user.SetCosts(spender ? Engine::Decimal::FromInt(1) : Engine::Decimal());
						user.SetLastShowInterstitalAdTime(Engine::DateTime::Now().AddSeconds(-seconds));
						// The defaults read: none before level 9; up to level 20 every third show at 20 s;
						// above, from the second show (the first once a level was completed), 10 s apart,
						// or 20 s for a player who paid.
						const bool early = passed <= 20;
						// With 21 levels passed, show 1, one level completed and 11 s gone, a
						// player who never paid gets an ad (11 >= 10), but a paying one does not
						// (11 < 20). With 20 passed, show 3 at 11 s is refused and at 21 s
						// allowed.
						const bool expected = passed >= 9 && (shows > 1 || completed > 0) && (!early || shows > 2) &&
						                      seconds >= (early || spender ? 20 : 10);
						EXPECT_EQ(view->EnableShowIntertistialAd(), expected)
						    << "passed " << passed << ", show " << shows << ", completed " << completed
						    << (spender ? ", spender" : "") << ", " << seconds << " s";
					}
	// The loops end on show 3, one completed level, a spender and 21 s, a combination that allows
	// an ad. Removing ads is therefore the one change that turns the answer to false.
	user.SetPassedLevel(21);
	user.SetRemoveAds(true);
	EXPECT_FALSE(view->EnableShowIntertistialAd());
}

TEST_F(GameBaseAdsTest, ARatePromptIsOfferedOnlyToANewRaterOnAFirstStartAndNeverHoldsTheLevel) {
	View* view = MakeView();
	// The offer is observed through a console message, so the log level is lowered to Debug for
	// this test. The level is global and is set to Info again at the end.
	Pelkan::Log::SetLogLevel(Pelkan::LogType::Debug);
	struct Case {
		int rateStar, startTimes;
		bool offered;
	};
	// The second and third cases each change one value of the first: a rating already given, then
	// a second start. Either one is enough to drop the offer.
	for (const Case& c : {Case{0, 1, true}, Case{3, 1, false}, Case{0, 2, false}}) {
		Engine::Console::Capture capture;
		UserInfo::Instance().SetRateStar(c.rateStar);
		source.level->levelSaveData->StartTimes = c.startTimes;
		// One view serves all the cases, so the count is compared with its value just before the
		// show.
		const int before = view->afterShows;
		view->Show(false);
		EXPECT_EQ(capture.Contains("提示评分"), c.offered) << c.rateStar << " stars, start " << c.startTimes;
		EXPECT_EQ(view->afterShows, before + 1) << "without a prompt to open, the level goes on at once";
	}
	Pelkan::Log::SetLogLevel(Pelkan::LogType::Info);
}

TEST_F(GameBaseAdsTest, TheRemoveAdsTipShowsOnceAcrossViewsAndNeverAfterAdsAreRemoved) {
	int storeButtons = 0;
	// The handler captures a local by reference, so it must be unregistered before the test
	// returns.
	auto token = Pelkan::EventManager::Instance().RegisterEventHandler(
	    "ShowStoreButton", [&storeButtons](const Engine::Args&) { ++storeButtons; });
	// Both views listen to the same ad layer, so one closed interstitial reaches both. The first
	// to handle it sets HasTipRemoveAds, and the other then finds it set, which leaves one store
	// button event.
	MakeView();
	MakeView();
	ads.events.OnInterstitialAdClosed.Invoke(AdContext{});
	EXPECT_EQ(GuidUI::Instance()->Shown(), "RemoveAd");
	EXPECT_TRUE(UserInfo::Instance().GuidContext().HasTipRemoveAds);
	EXPECT_EQ(storeButtons, 1) << "the second view finds the flag set";
	// The tip is cleared so that a second one would be noticed; the flag, not a tip still on
	// screen, must hold it back.
	GuidUI::Instance()->ClearAllTip();
	ads.events.OnInterstitialAdClosed.Invoke(AdContext{});
	EXPECT_EQ(GuidUI::Instance()->Shown(), "");
	Pelkan::EventManager::Instance().UnRegisterEventHandler("ShowStoreButton", token);

	// The flag is cleared first, so removed ads are what stops the tip this time. The flag also
	// stays unset, since nothing was shown.
	UserInfo::Instance().GuidContext() = {};
	UserInfo::Instance().SetRemoveAds(true);
	MakeView();
	ads.events.OnInterstitialAdClosed.Invoke(AdContext{});
	EXPECT_EQ(GuidUI::Instance()->Shown(), "");
	EXPECT_FALSE(UserInfo::Instance().GuidContext().HasTipRemoveAds);
}

TEST_F(GameBaseAdsTest, TheWatchAdTipNeedsTheButtonOnScreenAndGoesWhenAnAdOpens) {
	View* view = MakeView();
	// With the button hidden, the call neither shows the tip nor uses up its flag, so the tip can
	// still appear once the button does.
	view->FirstTipWatchAd();
	EXPECT_FALSE(UserInfo::Instance().GuidContext().ShowWatchAdInPlayPage);
	EXPECT_EQ(GuidUI::Instance()->Shown(), "");

	view->watchAd->gameObject()->SetActive(true);
	view->FirstTipWatchAd();
	EXPECT_TRUE(UserInfo::Instance().GuidContext().ShowWatchAdInPlayPage);
	EXPECT_EQ(GuidUI::Instance()->Shown(), "WatchAd");
	// The holders change places around the mask: the order watch-ad 0, mask 1, shuffle 2 becomes
	// shuffle 0, mask 1, watch-ad 2. Later siblings draw on top, so the mask covers the shuffle
	// button and leaves the watch-ad button clear.
	EXPECT_EQ(view->watchAdButton->Parent()->SiblingIndex(), 2u) << "the watch-ad button above the mask";
	EXPECT_EQ(view->shuffleButton->Parent()->SiblingIndex(), 0u) << "the other tools behind it";
	// The opened ad ends the tip, and the listener removes itself; a listener left behind would
	// act on later ads too.
	ads.events.OnRewardAdOpened.Invoke(AdContext{});
	EXPECT_EQ(GuidUI::Instance()->Shown(), "");
	EXPECT_EQ(ads.events.OnRewardAdOpened.Count(), 0u) << "the tip's listener went with it";
}

} // namespace
} // namespace Gridwell
