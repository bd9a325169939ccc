/*
 * Plays the composed game headless from a level to the level-complete page and beyond, and checks
 * when things show, what is paid and saved, and which screen follows. A play runs inside InChild,
 * drives frames and taps there, and hands back a Json of what it saw; the expectations then run on
 * that Json. CompleteLikeTheView stands in for the last word of a level, while the kill and
 * follow-up plays swipe real words on the board. The helpers read the game's process-wide
 * services, so they need a living Launch. Bodies report a failed set-up as an "error" entry, which
 * is asserted on before the other values are read.
 */
#include "CloudPlay.h"
#include "GridPlay.h"
#include "PlayKit.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "app/ServiceLoader.h"
#include "app/UIController.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "core/themes/ThemeManager.h"
#include "data/hub/CommHelper.h"
#include "data/levels/GameDataHelper.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "economy/rewards/CollectSingleRewardPopup.h"
#include "economy/store/PiggyBankButton.h"
#include "economy/store/PiggyBankManager.h"
#include "economy/store/ProductEntity.h"
#include "modes/daily/CrushGameDailyPuzzleHandler.h"
#include "modes/maps/UnlockQuotesGamePopup.h"
#include "modes/maps/UnlockQuotesLevelPopup.h"
#include "platform/base/WallClock.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/AdSdk.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardData.h"
#include "play/game/ExtensionMethod.h"
#include "play/game/GameRecords.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "play/words/BonusWordsButton.h"
#include "progression/complete/LevelCompletePage.h"
#include "progression/quests/QuestsManager.h"
#include "progression/tournament/GroupLeaderboardBeginPopup.h"
#include "progression/tournament/GroupLeaderboardManager.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::AdPanels;
using QuillTest::AdvanceAds;
using QuillTest::CellsOf;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::RunUntil;
using QuillTest::SavedRecord;
using QuillTest::Swipe;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

// Plays through the composed game from a level on the "Game" screen to the level-complete page and on, the
// completion being made the way the word-search view makes it.
class LevelCompletePlayTest : public QuillTest::LaunchTest {
protected:
	// The prefix names the data folder that the launches of a test share.
	LevelCompletePlayTest() : LaunchTest("quill-complete-play-") {}
};

// The page exists once the scene is built, shown or not, so callers may hold its pointer and its
// button across several shows. The cast is unchecked and rests on the id naming this type.
LevelCompletePage* Page() {
	return static_cast<LevelCompletePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("LevelCompletePage"));
}

// Home's play button, then the board of the next level.
void OpenGame(Launch& launch) {
	// Home must be the current screen, since the tap goes through the pointer path to the middle
	// of the button's rectangle.
	auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
	launch.Tap(home->playButton->gameObject());
	// The level comes up over several frames; callers read CurrentActiveLevel right after this
	// returns.
	launch.Settle(1.5);
}

// What the view does when the last word is found: the level is completed and passed, "LevelCompelted" goes
// out, the copies of the hint and word list land in the page's container, and the page shows.
// A replay is a level completed before.
std::shared_ptr<LevelCompletedData> CompleteLikeTheView(bool replay, bool withWordList = true) {
	// The level to complete is whatever the controller holds as current, so a level must have been
	// opened first.
	GameController& controller = *GameController::Instance();
	std::shared_ptr<ActiveLevel> level = controller.CurrentActiveLevel();
	if (replay)
		level->SetIsCompleted(true);
	// Read before the next line sets the flag; the other way round no completion would count as a
	// first one.
	const bool first = !level->IsCompleted();
	level->SetIsCompleted(true);
	// The passed level only ever rises here: with 7 passed, completing level 4 leaves 7, and
	// completing level 8 makes it 8. A daily level has another play mode and never moves it.
	if (first && level->PlayMode == PlayMode::Normal && controller.PassedLevel() < level->CurrentLevelNumber())
		controller.SetPassedLevel(level->CurrentLevelNumber());
	QuillTest::SkipDailyChests();
	// Handlers of the completion run before the page is shown. They get the same first flag that
	// the page gets in its data below, so both sides agree on whether this is a replay.
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::LevelCompelted(), Engine::MakeArgs(level, first));
	Engine::GameObject* container = UIController::Instance()->levelCompletePageWordsContainer;
	// Leaving the copies out is a case of its own: the page then has no list to slide, and Next
	// comes 0.5 s sooner, at 2.4 s instead of 2.9 s in the timing play.
	if (withWordList) {
		ViewKit::Rect("HintCopy", container, {0.5f, 0}, {0, 370}, {1000, 70});
		ViewKit::Rect("WordListCopy", container, {0.5f, 0}, {0, 560}, {1000, 300})->AddComponent<Engine::CanvasGroup>();
	}
	// The page takes its facts from this object, not from the flag on the level, which by now
	// reads completed in both cases.
	auto data = std::make_shared<LevelCompletedData>();
	data->Level = level;
	data->IsFirstCompleted = first;
	// The level's whole word list stands for the found words, as a completed level has found them
	// all.
	data->FoundWords = level->levelData->Words;
	Pelkan::ScreenManager::Instance()->Show("LevelCompletePage", Engine::MakeArgs(data));
	return data;
}

using QuillTest::WallClockOnTheManualClock;

// Seconds from now until the Next button shows and until it takes presses; -1 when it never did.
Json NextTimes(Launch& launch, double maxSeconds) {
	// The -1 stays when the time runs out, so a button that never came fails the comparison with
	// the expected second instead of passing as zero.
	double shown = -1, interactable = -1;
	EdgeLightButton* next = Page()->playNextButton;
	// Counts manual-clock frames, 60 to a second: a button first seen at frame 66 gives 1.1, and a
	// limit of 5 s runs 300 frames at most. The loop ends on the first frame where the button
	// takes presses, so a caller can tap it straight away.
	for (int frame = 1; frame <= maxSeconds * 60 && interactable < 0; ++frame) {
		// The frame runs before the look, so the smallest time this can report is 1/60 s.
		launch.Frame();
		if (shown < 0 && next->ActiveSelf())
			shown = frame / 60.0;
		// Visible and pressable are kept apart because the button shows before it takes presses; a
		// tap sent in between would be lost.
		if (interactable < 0 && next->ActiveSelf() && next->Interactable())
			interactable = frame / 60.0;
	}
	return Json{{"shown", shown}, {"interactable", interactable}};
}

// The page and the piggy bank log no error; their warnings are the expected ones of the play.
void ExpectNoPageErrors(const Json& problems) {
	// The tags are matched as parts of a line. The first ends in a bracket and so means that one
	// tag; the other two are left open and also catch longer tags that begin the same way.
	for (const auto& line : problems) {
		const std::string text = line.get<std::string>();
		for (const char* tag : {"[ERROR][LevelCompletePage]", "[ERROR][PiggyBank", "[ERROR][RewardInCategory"})
			EXPECT_EQ(text.find(tag), std::string::npos) << text;
	}
}

// Completes a level already marked as completed, measures when Next arrives, then presses it twice
// and looks at the save, the screen and the page's container. The two presses must move the game
// on by exactly one level.
TEST_F(LevelCompletePlayTest, AReplayShowsNextAfterItsWaitsAndNextSavesAndOpensTheFollowingLevel) {
	// The game lives in the child process, so whatever the expectations need has to be put into
	// the returned Json; none of its objects can be read after the body ends.
	Json seen = InChild([&] {
		Launch launch(folder);
		// The bar sweeps measure the wall clock. Left on real time they would not keep step with
		// frames that each stand for 1/60 s, and the times measured below would vary from run to
		// run.
		WallClockOnTheManualClock();
		launch.RunUntilHome();
		// Keeps ads out of the way of the page's timing.
		UserInfo::Instance().SetRemoveAds(true);
		UserInfo::Instance().SetPassedLevel(3);
		QuillTest::SkipDailyChests();
		launch.Settle(1);
		OpenGame(launch);
		// The number is read from the opened level and compared relative to it, so the
		// expectations do not rest on which level Home's button picks.
		const int played = GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber();
		CompleteLikeTheView(true);
		Json times = NextTimes(launch, 5);
		const std::string caption = Page()->playNextButton->Text();
		// Blanked just before the press, so that a filled record afterwards can only have been
		// written from the press on.
		Engine::PreferenceStore::SetString("Game_Full_Data", "");
		launch.Tap(Page()->playNextButton->gameObject());
		// A second press in the same show changes nothing.
		Page()->PlayNext(false);
		launch.Settle(1);
		// The container outlives the page's shows. Next has to clear the copies put there by
		// CompleteLikeTheView, which leaves one child, the page's background.
		Engine::GameObject* container = UIController::Instance()->levelCompletePageWordsContainer;
		return Json{{"played", played},
		            {"times", times},
		            {"caption", caption},
		            {"screen", launch.CurrentScreen()},
		            {"level", GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber()},
		            {"saved", !Engine::PreferenceStore::GetString("Game_Full_Data", "").empty()},
		            {"rows", container->ChildCount()},
		            {"backgroundShown", container->GetChild(0)->ActiveSelf()},
		            {"cloudCheckAsked", launch.Logged("没有完成数据检查,无法同步数据到云端")},
		            {"problems", launch.Problems()}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	const int played = seen["played"];
	// The tolerance of 0.03 s lets the moment slip by one frame (0.017 s) but not by two (0.033
	// s).
	EXPECT_NEAR(seen["times"]["shown"].get<double>(), 1.1, 0.03) << seen["times"];
	// Next takes presses 0.7 s after it shows, here 1.1 + 0.7; the first completions in the timing
	// play keep the same gap.
	EXPECT_NEAR(seen["times"]["interactable"].get<double>(), 1.8, 0.03) << seen["times"];
	// The caption names the level that follows: after level 4 it reads "LEVEL 5".
	EXPECT_EQ(seen["caption"], "LEVEL " + std::to_string(played + 1));
	EXPECT_EQ(seen["screen"], "Game");
	EXPECT_EQ(seen["level"], played + 1);
	EXPECT_TRUE(seen["saved"].get<bool>());
	EXPECT_EQ(seen["rows"], 1) << "only the page's own background stays";
	EXPECT_FALSE(seen["backgroundShown"].get<bool>());
	EXPECT_TRUE(seen["cloudCheckAsked"].get<bool>()) << "no cloud check in this run: a new one is asked for";
	ExpectNoPageErrors(seen["problems"]);
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// The first level from 27 on that ends a category paying coins that may be doubled.
int CategoryEndWithCoins() {
	// Walks level numbers upward and returns the first that fits, or 0 when none below 400 does.
	// Category 6 passes, as 6 % 4 is 2, and so does 7 with 3; category 8 gives 0 and is passed
	// over. A number without level data is skipped.
	GameController& controller = *GameController::Instance();
	for (int number = 27; number < 400; ++number) {
		std::shared_ptr<LevelData> data = controller.GetLevelDataByLevelNum(number);
		if (data && data->IsLastLevelInCategory && data->CategoryNumber >= 3 && data->CategoryNumber % 4 >= 2)
			return number;
	}
	return 0;
}

// The category's reward and the theme's reward appear on this one popup, one after the other, so a
// pointer taken once serves for both cards.
CollectSingleRewardPopup* RewardPopup() {
	return static_cast<CollectSingleRewardPopup*>(
	    Pelkan::PopupManager::Instance()->GetPopupById("CollectSingleRewardPopup"));
}

// Its folder holds two parts, the package with the certificate and the data of the launch.
class LevelCompleteRoadTest : public QuillTest::LaunchTest {
protected:
	LevelCompleteRoadTest() : LaunchTest("quill-complete-road-") {}
};

// Follows one completion through all its earnings: the category's coins, the piggy bank and a
// theme are paid at once, an ad doubles the coins, both cards are claimed, and Next leads to the
// following level. Coins are compared after each step, so a second payment by a card would show.
TEST_F(LevelCompleteRoadTest,
       ACategoryEndThatWinsAThemePaysSavesDoublesByAnAdAndNextPatchesTheCloudAndOpensTheNextLevel) {
	// The child runs this test from its top again. The certificate is made in the parent alone, so
	// the child finds the one already there instead of replacing it.
	if (!QuillTest::InChildProcess()) {
		QuillTest::PackageCertificate(folder / "package");
	}
	Json seen = InChild([&] {
		// Declared before the launch and therefore destroyed after it: the game can still reach
		// the server while it shuts down, and the hook below holds a reference to it.
		TestCloudServer server;
		QuillTest::TrustPackagedCertificate(server, folder / "package");
		Launch::Options options;
		options.packageFolder = (folder / "package").string();
		// Both settings must be in place before the scene is built, because the ad and cloud
		// services start to work with it.
		options.beforeCompose = [&server] {
			Engine::AdSdk::Instance().UseManualClock(true);
			QuillTest::UseCloud(server);
		};
		Launch launch(folder / "data", options);
		WallClockOnTheManualClock();
		launch.RunUntilHome();
		// The ad service is on a manual clock of its own, so AdvanceAds has to bring it forward;
		// the double offer later depends on a rewarded ad being ready.
		AdvanceAds(launch, 0.2);
		AdvanceAds(launch, 2);
		launch.Settle(4);
		UserInfo& user = UserInfo::Instance();
		// Buying ads away does not take away rewarded ads: the double button is still expected
		// below.
		user.SetRemoveAds(true);
		const int level = CategoryEndWithCoins();
		// One below the level to be played, so that completing it is a first completion and raises
		// the passed level by one.
		GameController::Instance()->SetPassedLevel(level - 1);
		QuillTest::SkipDailyChests();
		// The piggy bank needs a product to run with. The 990 coins are its limit, well above the
		// 25 that one level adds, so the cap does not touch this play.
		auto piggy = std::make_shared<ProductEntity>();
		piggy->Id = piggy->ProductId = "piggy_bank";
		piggy->Coins = 990;
		ConfigHelper::Instance().ProductList.push_back(piggy);
		ExtensionMethod::Start(PiggyBankManager::Instance());
		// Names the level outright instead of going through Home's button.
		auto parameters = std::make_shared<GameParameters>();
		parameters->Data = GameController::Instance()->GetLevelDataByLevelNum(level);
		parameters->Source = "Home";
		Pelkan::ScreenManager::Instance()->Show("Game", Engine::MakeArgs(parameters));
		launch.Settle(1.5);
		// The category, the theme's range and the sums below are all worked out for this level, so
		// the play stops here if another one opened.
		if (GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber() != level)
			return Json{{"error", "the level did not open"}, {"level", level}};
		// The pending theme unlocks at this very level.
		std::shared_ptr<Theme> theme;
		// There is no break, so the last locked theme in the list is the one taken.
		for (const auto& candidate : ThemeManager::Instance()->Themes)
			if (ThemeManager::Instance()->IsLocked(*candidate))
				theme = candidate;
		if (!theme)
			return Json{{"error", "no locked theme"}};
		// This changes the manager's own theme object, but only in the memory of this process. For
		// level 30 the range would run from 26 to 30, so completing the level fills it.
		theme->StartLevel = level - 4;
		theme->UnlockLevel = level;
		user.SetThemeContext(ThemeContext{true, theme});
		// Starting values; the sums below are differences from these, so the coins a fresh profile
		// begins with do not matter.
		const int coins = user.Coins();
		const int piggyCoins = PiggyBankManager::Instance().Context.CurrentCoin;
		// Counts the patches the server received for this player's record. The count before
		// completion is taken off at the end, so earlier patches are not credited to Next.
		auto patches = [&server] { return QuillTest::DatabasePatches(server, "/UserInfo/player-1.json"); };
		const int patchesBefore = patches();

		// Exactly one frame is run before the earnings are read. Anything paid only at the end of
		// an animation would still be missing.
		CompleteLikeTheView(false);
		launch.Frame();
		// Paid and saved before any animation.
		Json paid{{"coins", user.Coins() - coins},
		          {"savedCoins", SavedRecord("UserInfo").value("Coins", 0) - coins},
		          {"savedPiggy", SavedRecord("PiggyBankManager").value("CurrentCoin", 0) - piggyCoins},
		          {"themeUnlocked", !ThemeManager::Instance()->IsLocked(*theme)}};

		CollectSingleRewardPopup* popup = RewardPopup();
		// The offer comes after the page's own steps, hence up to 8 s of frames.
		const bool offered = RunUntil(launch, 8, [popup] { return popup->doubleButton->ActiveSelf(); });
		launch.Tap(popup->doubleButton->gameObject());
		AdvanceAds(launch, 0);
		// Lets the rewarded ad run its full length and a little more, as its close button is
		// looked for next.
		launch.Settle(Engine::AdPanels::REWARDED_SECONDS + 0.2);
		// An absent panel has several possible causes, so the answer carries whether the double
		// was offered, what had been paid and whether an ad was ready.
		if (!AdPanels() || !AdPanels()->CloseButton())
			return Json{{"error", "no ad panel"},
			            {"offered", offered},
			            {"paid", paid},
			            {"adReady", CommHelper::EnabledShowRewardAd()}};
		// The doubling is read right after the close, with no further time given to the collection
		// animation, so it shows what the ad itself paid and saved.
		launch.Tap(AdPanels()->CloseButton());
		AdvanceAds(launch, 0);
		Json doubled{{"coins", user.Coins() - coins},
		             {"savedCoins", SavedRecord("UserInfo").value("Coins", 0) - coins}};

		// The theme's reward follows the category's, and its claim applies the won theme.
		const bool themeOffered = RunUntil(launch, 10, [popup] {
			return popup->IsActive && popup->themeContainer->ActiveSelf() && popup->claimButton->ActiveSelf();
		});
		// The card with the theme's row, to be looked at when $QUILL_SHOT_DIR is set.
		QuillTest::Shoot(launch, folder / "theme-reward-card.png");
		// Claiming the theme's card applies the theme, which the "active" entry checks.
		launch.Tap(popup->claimButton->gameObject());
		EdgeLightButton* next = Page()->playNextButton;
		// Both conditions are needed: a visible button may not take presses yet.
		const bool nextReady = RunUntil(launch, 8, [next] { return next->ActiveSelf() && next->Interactable(); });
		Json beforeNext{{"coins", user.Coins() - coins},
		                {"piggy", PiggyBankManager::Instance().Context.CurrentCoin - piggyCoins},
		                {"active", ThemeManager::Instance()->ActiveTheme() == theme}};
		// A screenshot is written by the frame that follows its request, so one frame has to run
		// before asking whether it was written.
		const fs::path shot = folder / "level-complete-page.png";
		launch.App().RequestScreenshot(shot.string());
		launch.Frame();
		beforeNext["shot"] = launch.App().LastScreenshotWritten();
		// The test's folder is removed in TearDown, so a picture someone wants to look at is
		// copied out first.
		if (const char* keep = std::getenv("QUILL_SHOT_DIR"))
			fs::copy_file(shot, fs::path(keep) / shot.filename(), fs::copy_options::overwrite_existing);
		launch.Tap(next->gameObject());
		// Samples the screen twice: at 0.5 s the page must still be fading, and by 2 s the next
		// level must be open.
		launch.Settle(0.5);
		const std::string halfway = launch.CurrentScreen();
		launch.Settle(1.5);
		return Json{{"level", level},
		            {"paid", paid},
		            {"offered", offered},
		            {"doubled", doubled},
		            {"themeOffered", themeOffered},
		            {"nextReady", nextReady},
		            {"beforeNext", beforeNext},
		            {"halfway", halfway},
		            {"screen", launch.CurrentScreen()},
		            {"opened", GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber()},
		            {"patches", patches() - patchesBefore},
		            {"savedPassed", SavedRecord("UserInfo").value("PassedLevel", 0)},
		            {"problems", launch.Problems()}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	// An error entry means the set-up failed inside the child; the other keys are then missing, so
	// the test must stop here.
	ASSERT_FALSE(seen.contains("error")) << seen.dump();
	const int level = seen["level"];
	ASSERT_GT(level, 0);
	// 25 coins from the category, before the ad.
	EXPECT_EQ(seen["paid"]["coins"], 25);
	EXPECT_EQ(seen["paid"]["savedCoins"], 25) << "the category reward is in the save before it is shown";
	EXPECT_EQ(seen["paid"]["savedPiggy"], 25) << "so are the piggy bank's coins";
	EXPECT_TRUE(seen["paid"]["themeUnlocked"].get<bool>());
	EXPECT_TRUE(seen["offered"].get<bool>());
	// 25 paid on completion plus 25 from the ad. The figure is still 50 in beforeNext, after both
	// cards were claimed.
	EXPECT_EQ(seen["doubled"]["coins"], 50);
	EXPECT_EQ(seen["doubled"]["savedCoins"], 50) << "the doubling is saved as its ad pays";
	EXPECT_TRUE(seen["themeOffered"].get<bool>());
	EXPECT_TRUE(seen["nextReady"].get<bool>());
	EXPECT_EQ(seen["beforeNext"]["coins"], 50) << "the collection only presented what was paid";
	EXPECT_EQ(seen["beforeNext"]["piggy"], 25);
	EXPECT_TRUE(seen["beforeNext"]["active"].get<bool>());
	EXPECT_TRUE(seen["beforeNext"]["shot"].get<bool>());
	EXPECT_EQ(seen["halfway"], "LevelCompletePage") << "a category's end fades out before the next level";
	EXPECT_EQ(seen["screen"], "Game");
	EXPECT_EQ(seen["opened"], level + 1);
	// At least one, because other saves on the way may patch the record too.
	EXPECT_GE(seen["patches"], 1) << "Next patched the player's cloud record";
	// Opening the next level does not count as passing it, so the saved number stays at the
	// completed level.
	EXPECT_EQ(seen["savedPassed"], level);
	ExpectNoPageErrors(seen["problems"]);
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// Opens a normal level by its number, as the chapter map does.
bool OpenLevel(Launch& launch, int number) {
	// From Home, as the map is there.
	if (launch.CurrentScreen() != "Home") {
		// Showing Home by id works from whichever screen the last round ended on.
		Pelkan::ScreenManager::Instance()->Show("Home", {});
		launch.Settle(0.3);
	}
	auto parameters = std::make_shared<GameParameters>();
	parameters->Data = GameController::Instance()->GetLevelDataByLevelNum(number);
	parameters->Source = "Home";
	Pelkan::ScreenManager::Instance()->Show("Game", Engine::MakeArgs(parameters));
	launch.Settle(1.2);
	// Offers that pop up at a level's start would cover the board and swallow the taps and swipes
	// that follow.
	QuillTest::CloseLevelStartOffers(launch);
	// The controller is asked which level is really open, so false covers both no level and a
	// different one.
	std::shared_ptr<ActiveLevel> level = GameController::Instance()->CurrentActiveLevel();
	return level && level->CurrentLevelNumber() == number;
}

// A number without data counts as an end, so a search for plain levels steps over it.
bool EndsCategory(int number) {
	std::shared_ptr<LevelData> data = GameController::Instance()->GetLevelDataByLevelNum(number);
	return !data || data->IsLastLevelInCategory;
}

// Also serves the daily level's play further down, which measures the page's time in the same way.
class LevelCompleteTimingTest : public QuillTest::LaunchTest {
protected:
	LevelCompleteTimingTest() : LaunchTest("quill-complete-timing-") {}
};

// Completes three levels in a row in one launch, with the word list, without it, and with a theme
// under way, and times Next for each.
TEST_F(LevelCompleteTimingTest, AFirstCompletionShowsNextAfterTheBarsWithOrWithoutTheListAndLaterForAPendingTheme) {
	Json seen = InChild([&] {
		Launch launch(folder);
		WallClockOnTheManualClock();
		launch.RunUntilHome();
		UserInfo& user = UserInfo::Instance();
		user.SetRemoveAds(true);
		int first = 3;
		// Looks for three neighbouring levels of which none ends a category, since a category's
		// end brings a reward card that would delay Next. If level 5 ended one, the starts 3, 4
		// and 5 would all fail and 6 would be tried with 7 and 8.
		while (EndsCategory(first) || EndsCategory(first + 1) || EndsCategory(first + 2))
			++first;
		GameController::Instance()->SetPassedLevel(first - 1);
		QuillTest::SkipDailyChests();
		launch.Settle(1);
		Json times = Json::object();
		for (const char* kind : {"list", "noList", "theme"}) {
			// The size of times is the number of kinds already measured: with first at 6, the
			// three kinds play levels 6, 7 and 8. Each level is new, so each is a first
			// completion.
			const int number = first + static_cast<int>(times.size());
			if (!OpenLevel(launch, number))
				return Json{{"error", std::string("level did not open for ") + kind}};
			// Stays empty for the two kinds without a theme, and setting it below then clears
			// whatever theme was pending.
			ThemeContext pending;
			if (std::string(kind) == "theme") {
				// A theme still ten levels away.
				auto theme = std::make_shared<Theme>();
				theme->Name = "Far";
				// For level 8 the range would run from 6 to 18: the bar moves, but the theme is
				// not won and no reward card comes.
				theme->StartLevel = number - 2;
				theme->UnlockLevel = number + 10;
				pending = ThemeContext{true, theme};
			}
			user.SetThemeContext(pending);
			CompleteLikeTheView(false, std::string(kind) != "noList");
			times[kind] = NextTimes(launch, 8);
			times[kind]["themeBar"] = Page()->themeProgressContainer->ActiveSelf();
			times[kind]["caption"] = Page()->playNextButton->Text();
			// Leaves the page by its own button, so the next round does not begin on a page still
			// in its show.
			launch.Tap(Page()->playNextButton->gameObject());
			launch.Settle(0.5);
		}
		return Json{{"times", times}, {"first", first}, {"problems", launch.Problems()}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_FALSE(seen.contains("error")) << seen.dump();
	const Json& times = seen["times"];
	// 0.5 s of word-list slide, 1.0 s before the category bar, 0.5 s and 0.8 s of the theme step, 0.1 s of sound.
	EXPECT_NEAR(times["list"]["shown"].get<double>(), 2.9, 0.03) << times;
	// The 0.7 s between showing and taking presses: 2.9 + 0.7.
	EXPECT_NEAR(times["list"]["interactable"].get<double>(), 3.6, 0.03) << times;
	// Without the copied list the 0.5 s slide falls away and the rest stays: 2.9 - 0.5.
	EXPECT_NEAR(times["noList"]["shown"].get<double>(), 2.4, 0.03) << times;
	EXPECT_NEAR(times["noList"]["interactable"].get<double>(), 3.1, 0.03) << times;
	// 3.3 s after the bars start: the theme bar's 0.8 s, 0.5 s, the 0.5 s sweep, 0.4 s and the 0.1 s of sound.
	EXPECT_NEAR(times["theme"]["shown"].get<double>(), 0.5 + 3.3, 0.03) << times;
	EXPECT_FALSE(times["list"]["themeBar"].get<bool>());
	EXPECT_TRUE(times["theme"]["themeBar"].get<bool>());
	EXPECT_EQ(times["list"]["caption"], "LEVEL " + std::to_string(seen["first"].get<int>() + 1));
	ExpectNoPageErrors(seen["problems"]);
}

// Completes level 8 three times in one launch, changing one condition at a time, and notes whether
// the gift popup is up once Next takes presses.
TEST_F(LevelCompleteTimingTest, TheWelcomeGiftFollowsOnlyAFirstCompletionOfLevelEightBelowTwoHundredCoins) {
	Json seen = InChild([&] {
		Launch launch(folder);
		WallClockOnTheManualClock();
		launch.RunUntilHome();
		UserInfo& user = UserInfo::Instance();
		user.SetRemoveAds(true);
		// Makes level 8 the next to be passed. After the first case it stays passed, so the later
		// cases differ only by the level's own completed flag.
		GameController::Instance()->SetPassedLevel(7);
		QuillTest::SkipDailyChests();
		launch.Settle(1);
		// The popup object is the same through all the cases; only its IsActive changes.
		Pelkan::Popup* gift = Pelkan::PopupManager::Instance()->GetPopupById("FreeRewardPopup");
		Json offered = Json::object();
		struct Case {
			const char* name;
			int coins;
			bool replay;
		};
		// The first case meets both conditions, the second fails on the replay, and the third sits
		// exactly on the limit: 200 coins are not below 200.
		for (const Case& c : {Case{"150", 150, false}, Case{"replay", 150, true}, Case{"200", 200, false}}) {
			if (!OpenLevel(launch, 8))
				return Json{{"error", "level 8 did not open"},
				            {"screen", launch.CurrentScreen()},
				            {"level", GameController::Instance()->CurrentActiveLevel()
				                          ? GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber()
				                          : -1},
				            {"case", c.name}};
			// The earlier case left this level completed. Clearing the flag makes the case a first
			// completion again, and for the replay CompleteLikeTheView sets it once more.
			GameController::Instance()->CurrentActiveLevel()->SetIsCompleted(false);
			// Set right before the completion, so coins gained in an earlier case cannot push this
			// one over the limit.
			user.SetCoins(c.coins);
			user.SetThemeContext({});
			CompleteLikeTheView(c.replay);
			Json times = NextTimes(launch, 8);
			// By the time Next takes presses the page has been through its steps, so a gift that
			// was due is up.
			offered[c.name] = gift->IsActive;
			// An open gift would lie over Next and take the tap meant for it.
			if (gift->IsActive)
				gift->Hide(true, {});
			launch.Settle(0.5);
			launch.Tap(Page()->playNextButton->gameObject());
			launch.Settle(0.5);
		}
		return Json{{"offered", offered}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_FALSE(seen.contains("error")) << seen.dump();
	EXPECT_TRUE(seen["offered"]["150"].get<bool>());
	EXPECT_FALSE(seen["offered"]["replay"].get<bool>());
	EXPECT_FALSE(seen["offered"]["200"].get<bool>());
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// Covers bonus words found during play, where the stage's coins are paid on the game screen and
// not on the level-complete page.
class BonusWordsPlayTest : public QuillTest::LaunchTest {
protected:
	BonusWordsPlayTest() : LaunchTest("quill-bonus-play-") {}
};

// Goes through the game page's view, so the pointer is good only while the scene lives.
BonusWordsButton* BonusButton() {
	auto* page = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
	return page->crushGame->bonusWordsButton;
}

// A new bonus word as the word-search view hands it on: added to the level's found bonus words, then told.
void FindBonusWord(const std::string& word) {
	// The word goes into the level's set before the event, so a handler that counts the set
	// already sees it. The set keeps a word once, which is why callers use a new word for each
	// find.
	std::shared_ptr<ActiveLevel> level = GameController::Instance()->CurrentActiveLevel();
	level->levelSaveData->foundExtraWords.insert(word);
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::FoundBonusWord(), Engine::MakeArgs(word, level));
}

// Sends ten bonus words on a first play of a level, reads the payment before the burst has run,
// then repeats a find on a completed level, where the stages must not move.
TEST_F(BonusWordsPlayTest, TheTenthWordPaysItsStageAndSavesAtOnceWhileReplaysLeaveTheStagesAlone) {
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		UserInfo& user = UserInfo::Instance();
		user.SetRemoveAds(true);
		GameController::Instance()->SetPassedLevel(3);
		QuillTest::SkipDailyChests();
		launch.Settle(1);
		if (!OpenLevel(launch, 4))
			return Json{{"error", "level 4 did not open"}};
		const int coins = user.Coins();
		// Ten different words, BONUS0 to BONUS9, as the first stage asks for ten. A frame after
		// each lets the game take it before the next arrives.
		for (int i = 0; i < 10; ++i) {
			FindBonusWord("BONUS" + std::to_string(i));
			launch.Frame();
		}
		// A copy, so the values of this moment stay as they are while the play goes on.
		const ToolContext at10 = user.ToolContext();
		Json paid{{"coins", user.Coins() - coins},
		          {"savedStage",
		           SavedRecord("UserInfo").is_object() ? SavedRecord("UserInfo").value("ToolContext", Json()) : Json()},
		          {"stage", at10.CurrentBounsStage},
		          {"count", at10.CurrentBounsWordsCount},
		          {"times", at10.FoundBounsWordsTimes}};
		// The coins were paid above; this popup only presents them, so it is waited for separately
		// and the coins are read again after it.
		auto* collect = Pelkan::PopupManager::Instance()->GetPopupById("ToolsContainerPopup");
		paid["collectionShown"] = RunUntil(launch, 6, [collect] { return collect->IsActive; });
		// Goes into the failure message, to show which popup was up in its place.
		Json active = Json::array();
		for (Pelkan::Popup* popup : Pelkan::PopupManager::Instance()->_ActivePopups)
			active.push_back(popup->Id());
		paid["activePopups"] = active;
		launch.Settle(3);
		paid["afterCollection"] = user.Coins() - coins;

		// The same words in a level completed before only count on the button.
		GameController::Instance()->CurrentActiveLevel()->SetIsCompleted(true);
		// The button is renewed once the flag is set, so the next word is handled as one found in
		// a completed level.
		BonusButton()->Renew(true, true);
		FindBonusWord("REPLAYED");
		launch.Settle(1);
		// The button counts the level's found words, ten before and one now, and shows 11, while
		// the profile's stage, count and total keep their values.
		Json replay{{"stage", user.ToolContext().CurrentBounsStage},
		            {"count", user.ToolContext().CurrentBounsWordsCount},
		            {"times", user.ToolContext().FoundBounsWordsTimes},
		            {"shown", BonusButton()->currentText->text()}};

		// A shake asked for during a shake is ignored, so the button comes back to its place.
		auto* rect = Engine::RectTransform::Of(BonusButton()->gameObject());
		// The place the button must be back at after the overlapping shakes.
		const float x0 = rect->anchoredPosition().x;
		BonusButton()->Shake();
		launch.Frame();
		launch.Frame();
		launch.Frame();
		BonusButton()->Shake();
		launch.Settle(1.5);
		return Json{{"paid", paid}, {"replay", replay}, {"drift", rect->anchoredPosition().x - x0}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_FALSE(seen.contains("error")) << seen.dump();
	const Json& paid = seen["paid"];
	EXPECT_EQ(paid["coins"], 25) << "the stage pays with its tenth word";
	// The tenth word closes stage 0, so the stage becomes 1 and its count starts again from 0,
	// while the total of found words keeps the 10.
	EXPECT_EQ(paid["stage"], 1);
	EXPECT_EQ(paid["count"], 0);
	EXPECT_EQ(paid["times"], 10);
	// The save may hold this record as an object or as a string of JSON; both forms are brought to
	// an object before the stage is read.
	const Json saved =
	    paid["savedStage"].is_string() ? Json::parse(paid["savedStage"].get<std::string>()) : paid["savedStage"];
	ASSERT_TRUE(saved.is_object()) << seen.dump();
	EXPECT_EQ(saved.value("CurrentBounsStage", -1), 1) << "saved before the burst";
	EXPECT_TRUE(paid["collectionShown"].get<bool>()) << paid;
	EXPECT_EQ(paid["afterCollection"], 25) << "the collection presents the stage's coins without paying them again";
	EXPECT_EQ(seen["replay"]["stage"], 1);
	EXPECT_EQ(seen["replay"]["count"], 0);
	EXPECT_EQ(seen["replay"]["times"], 10);
	EXPECT_EQ(seen["replay"]["shown"], "11");
	EXPECT_FLOAT_EQ(seen["drift"].get<float>(), 0);
}

// Needs no launch, as the target depends on the stage number alone. Most pairs mark the edges of
// the steps: stage 8 still asks for 50 words and 9 already for 60, and past 301 the target stays
// at 200.
TEST(BonusWordsButton, StageTargetsGrowByTheTable) {
	const std::pair<int, int> table[] = {{0, 10},    {1, 20},    {2, 30},    {3, 40},    {4, 50},
	                                     {8, 50},    {9, 60},    {15, 60},   {16, 70},   {30, 70},
	                                     {31, 80},   {50, 80},   {51, 90},   {100, 90},  {101, 120},
	                                     {150, 120}, {151, 150}, {300, 150}, {301, 200}, {5000, 200}};
	for (const auto& [stage, words] : table)
		EXPECT_EQ(BonusWordsButton::GetCurrentDestionNum(stage), words) << "stage " << stage;
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// Completes a daily level, touches nothing, and watches each frame until the game is back on Home.
TEST_F(LevelCompleteTimingTest, ADailyLevelShowsItsDateCardAndGoesHomeByItselfFiveSecondsAfterTheSlide) {
	Json seen = InChild([&] {
		Launch launch(folder);
		WallClockOnTheManualClock();
		launch.RunUntilHome();
		UserInfo::Instance().SetRemoveAds(true);
		launch.Settle(1);
		// A fixed day makes the card's month and day known in advance, whatever the day of the
		// run.
		CrushGameDailyPuzzleHandler::Instance().InitialDate(Engine::DateTime(2026, 9, 14));
		// No level data is given here; the play mode and the date set above decide which level
		// opens.
		auto parameters = std::make_shared<GameParameters>();
		parameters->PlayMode = PlayMode::DailyChallenge;
		parameters->Source = "Home";
		Pelkan::ScreenManager::Instance()->Show("Game", Engine::MakeArgs(parameters));
		launch.Settle(1.5);
		std::shared_ptr<ActiveLevel> level = GameController::Instance()->CurrentActiveLevel();
		if (!level || level->PlayMode != PlayMode::DailyChallenge)
			return Json{{"error", "the daily level did not open"}};
		int completedEvents = 0;
		// Registered before the completion, so an event sent while the page opens is counted too.
		Pelkan::EventManager::Instance().RegisterEventHandler(
		    Pelkan::EventId::DailyPuzzleCompleted(),
		    Engine::Delegate<const Engine::Args&>(std::function<void(const Engine::Args&)>(
		        [&completedEvents](const Engine::Args&) { ++completedEvents; })));
		CompleteLikeTheView(false);
		double home = -1;
		bool nextShown = false;
		std::string month, day;
		// The page is gone once Home is back, so what it showed is gathered while it runs.
		// nextShown stays true once set, and the month and day keep the last text seen while the
		// card was up.
		for (int frame = 1; frame <= 8 * 60 && home < 0; ++frame) {
			launch.Frame();
			nextShown = nextShown || Page()->playNextButton->ActiveSelf();
			if (Page()->dailyPuzzleDateContainer->ActiveSelf()) {
				month = Page()->dailyPuzzleMonthText->text();
				day = Page()->dailyPuzzleDayText->text();
			}
			// The card half-way through its show, for the eye.
			if (frame == 3 * 60)
				if (const char* keep = std::getenv("QUILL_SHOT_DIR"))
					launch.App().RequestScreenshot((fs::path(keep) / "daily-date-card.png").string());
			if (launch.CurrentScreen() == "Home")
				home = frame / 60.0;
		}
		// The daily popup may already be open or still wait behind another, so either counts as
		// asked for.
		return Json{
		    {"home", home},
		    {"nextShown", nextShown},
		    {"month", month},
		    {"day", day},
		    {"completedEvents", completedEvents},
		    {"dailyPopupAsked", Pelkan::PopupManager::Instance()->CheckPopupIsActive("DailyPuzzleMainPopup") ||
		                            Pelkan::PopupManager::Instance()->CheckPopupInQueue("DailyPuzzleMainPopup")}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_FALSE(seen.contains("error")) << seen.dump();
	// The 0.5 s slide of the word list and then the 5 s wait, which is frame 330.
	EXPECT_NEAR(seen["home"].get<double>(), 0.5 + 5.0, 0.03) << seen;
	EXPECT_FALSE(seen["nextShown"].get<bool>()) << "a daily level never shows Next";
	EXPECT_EQ(seen["month"], "Sept");
	EXPECT_EQ(seen["day"], "14");
	EXPECT_EQ(seen["completedEvents"], 1);
	EXPECT_TRUE(seen["dailyPopupAsked"].get<bool>()) << "the daily popup is asked for at the head of the queue";
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// Its tests end launches by a signal and read the same folder in a relaunch, so only what had
// reached the disk counts.
class LevelCompleteKillTest : public QuillTest::LaunchTest {
protected:
	LevelCompleteKillTest() : LaunchTest("quill-complete-kill-") {}
};

// What a relaunch finds of a completion's earnings.
Json Earnings(const std::string& themeId) {
	// Starts as locked, so an id that no theme carries reads as not won. The theme is looked up by
	// id because a relaunch builds new theme objects.
	bool locked = true;
	for (const auto& theme : ThemeManager::Instance()->Themes)
		if (theme->Id == themeId)
			locked = ThemeManager::Instance()->IsLocked(*theme);
	return Json{{"passed", UserInfo::Instance().PassedLevel()},
	            {"coins", UserInfo::Instance().Coins()},
	            {"piggy", PiggyBankManager::Instance().Context.CurrentCoin},
	            {"themeWon", !locked}};
}

// A category end that wins a theme, with the piggy bank running, played by swipes and stopped dead at moments
// from the last swipe to the next level's start: every relaunch finds the earnings all absent, the level not
// passed, or all present once.
TEST_F(LevelCompleteKillTest, AStopAnywhereFromTheLastSwipeToTheNextLevelKeepsTheEarningsAllOrNone) {
	// Frames after the last swipe's release; -1 stops just after Next opened the next level.
	for (const int stopAt : {1, 20, 60, 150, 300, -1}) {
		SCOPED_TRACE(stopAt);
		// Each stop starts from an empty profile. Only the parent clears the folder; a child doing
		// so would wipe what the killed launch left for the relaunch to find.
		if (!QuillTest::InChildProcess()) {
			fs::remove_all(folder);
			fs::create_directories(folder);
		}
		Json killed = InChild([&] {
			Launch launch(folder, QuillTest::WithoutTournamentOptions());
			WallClockOnTheManualClock();
			launch.RunUntilHome();
			launch.Settle(1);
			UserInfo& user = UserInfo::Instance();
			user.SetRemoveAds(true);
			const int level = CategoryEndWithCoins();
			// The level must be unpassed at the start, so a relaunch can tell by this number on
			// which side of the payment the stop fell.
			GameController::Instance()->SetPassedLevel(level - 1);
			auto piggy = std::make_shared<ProductEntity>();
			piggy->Id = piggy->ProductId = "piggy_bank";
			piggy->Coins = 990;
			ConfigHelper::Instance().ProductList.push_back(piggy);
			ExtensionMethod::Start(PiggyBankManager::Instance());
			// As there is no break, the last locked theme is used. Its id goes into before.json,
			// since the relaunch cannot share this pointer.
			std::shared_ptr<Theme> theme;
			for (const auto& candidate : ThemeManager::Instance()->Themes)
				if (ThemeManager::Instance()->IsLocked(*candidate))
					theme = candidate;
			if (!theme)
				return Json{{"error", "no locked theme"}};
			theme->StartLevel = level - 4;
			theme->UnlockLevel = level;
			user.SetThemeContext(ThemeContext{true, theme});
			// Puts the starting state on disk. A relaunch that finds nothing earned must read back
			// exactly the numbers noted next.
			Pelkan::SaveManager::Instance().Save();
			Json before = Earnings(theme->Id);
			before["level"] = level;
			before["theme"] = theme->Id;
			// Written before the stop, so the parent knows what the launch began with.
			Engine::WriteFileAtomic(folder / "before.json", before.dump());

			auto parameters = std::make_shared<GameParameters>();
			parameters->Data = GameController::Instance()->GetLevelDataByLevelNum(level);
			parameters->Source = "Home";
			Pelkan::ScreenManager::Instance()->Show("Game", Engine::MakeArgs(parameters));
			launch.Settle(1.5);
			auto* view = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"))->crushGame;
			ActiveLevel& played = *GameController::Instance()->CurrentActiveLevel();
			// Plays real swipes, as the stop has to fall into the view's own completion. The guard
			// bounds swipes and waits together, so a level that cannot be finished ends the loop.
			for (int guard = 0; guard < 20 && !played.IsCompleted(); ++guard) {
				const auto& words = played.levelSaveData->SelectableWords;
				// While the board is settling no word may be selectable yet; the play waits and
				// looks again.
				if (words.empty()) {
					launch.Settle(1.5);
					continue;
				}
				// Worked out before the swipe, since the swipe changes both lists. In a level of
				// seven words it is true with six found and one left to select.
				const bool last = played.levelSaveData->SelectableWords.size() == 1 &&
				                  played.levelSaveData->foundLevelWords.size() + 1 == played.levelData->Words.size();
				Swipe(launch, *view->gridHandler, CellsOf(words.front()));
				// Counts single frames from the release: 60 is one second in, 300 is five. Nothing
				// is settled in between, because the stop must hit the chosen frame.
				if (last && stopAt > 0) {
					for (int frame = 0; frame < stopAt; ++frame)
						launch.Frame();
					// SIGKILL cannot be caught, so no destructor, pause or exit handler gets to
					// save anything.
					std::raise(SIGKILL);
				}
				launch.Settle(1.2);
			}
			// Through the page's reward cards to Next, which opens the next level.
			CollectSingleRewardPopup* popup = RewardPopup();
			// Only the -1 case comes this far; the others ended at their last swipe.
			EdgeLightButton* next = Page()->playNextButton;
			// The category's card and the theme's card each need a claim before Next takes
			// presses. The limit of four rounds keeps a card that will not close from holding the
			// play for ever.
			for (int card = 0; card < 4 && !(next->ActiveSelf() && next->Interactable()); ++card) {
				if (RunUntil(launch, 6,
				             [popup, next] {
					             return (popup->IsActive && popup->claimButton->ActiveSelf()) ||
					                    (next->ActiveSelf() && next->Interactable());
				             }) &&
				    popup->IsActive)
					launch.Tap(popup->claimButton->gameObject());
				launch.Settle(0.5);
			}
			launch.Tap(next->gameObject());
			RunUntil(launch, 3, [&] { return launch.CurrentScreen() == "Game"; });
			// A few frames into the new level, so the stop falls after the change of screen and
			// not within it.
			for (int frame = 0; frame < 5; ++frame)
				launch.Frame();
			std::raise(SIGKILL);
			return Json{{"error", "not stopped"}};
		});
		// Here the death is the wanted result. An answer with an error means the play ended before
		// its stop.
		ASSERT_TRUE(killed.contains("died")) << killed.dump();
		// Read in the relaunch, so replays of earlier launches in later children never look at the file.
		Json found = InChild([&] {
			// A missing or broken file gives no theme entry instead of throwing, and is then
			// reported as an error.
			Json before = Json::parse(Engine::ReadFile(folder / "before.json").value_or("{}"), nullptr, false);
			if (!before.contains("theme"))
				return Json{{"error", "nothing written before the stop"}};
			Launch launch(folder, QuillTest::WithoutTournamentOptions());
			launch.RunUntilHome();
			launch.Settle(1);
			Json earnings = Earnings(before["theme"]);
			earnings["before"] = before;
			return earnings;
		});
		ASSERT_FALSE(found.contains("died")) << found.dump();
		ASSERT_FALSE(found.contains("error")) << found.dump();
		const Json before = found["before"];
		// The shortened range of the theme died with the killed process, so on relaunch the theme
		// can read as won only because the win was saved.
		ASSERT_LT(before["level"].get<int>(), 35) << "the shipped ranges must not unlock the theme on relaunch";
		const int level = before["level"];
		// Two outcomes are accepted. With the passed level unchanged, nothing may have been added;
		// otherwise all of it must be there.
		if (found["passed"] == level - 1) {
			EXPECT_EQ(found["coins"], before["coins"]) << found.dump();
			EXPECT_EQ(found["piggy"], before["piggy"]) << found.dump();
			EXPECT_FALSE(found["themeWon"].get<bool>()) << found.dump();
		} else {
			EXPECT_EQ(found["passed"], level) << found.dump();
			EXPECT_GT(found["coins"].get<int>(), before["coins"].get<int>()) << found.dump();
			// An exact sum: a completion paid a second time on relaunch would add 50 instead of
			// 25.
			EXPECT_EQ(found["piggy"].get<int>(), before["piggy"].get<int>() + 25) << found.dump();
			EXPECT_TRUE(found["themeWon"].get<bool>()) << found.dump();
		}
		if (stopAt == -1) {
			EXPECT_EQ(found["passed"], level) << "stopped after the page had paid";
		}
	}
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// Swipes the level on the "Game" screen word by word to its end; false when it did not complete.
bool SwipeEveryWord(Launch& launch) {
	// The level must already be open on the "Game" screen; its object is held through the whole
	// play.
	auto* view = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"))->crushGame;
	ActiveLevel& level = *GameController::Instance()->CurrentActiveLevel();
	const size_t total = level.levelData->Words.size();
	// The board drops in before it takes swipes; the first level of an odd category past the second asks for
	// a rating first.
	launch.Settle(1);
	QuillTest::CloseRatePrompt(launch);
	// Goes by the number of words found, and the 20 rounds include those spent waiting for a
	// selectable word.
	for (int guard = 0; guard < 20 && level.levelSaveData->foundLevelWords.size() < total; ++guard) {
		const auto& words = level.levelSaveData->SelectableWords;
		if (words.empty()) {
			launch.Settle(1.5);
			continue;
		}
		// Takes the first selectable word each time; the list is read afresh on every round
		// because a found word changes the board.
		Swipe(launch, *view->gridHandler, CellsOf(words.front()));
		launch.Settle(1.2);
	}
	// Compares the counts and not the completed flag, which on a replay is set from an earlier
	// play.
	return level.levelSaveData->foundLevelWords.size() == total;
}

// Counts the shows of one popup frame by frame.
struct PopupWatch {
	// With an empty id nothing is ever seen as shown.
	std::string id;
	// Runs on for the life of the watch and is not reset between rounds.
	int shows = 0;
	// The state at the last look, needed to tell a new show from one that goes on.
	bool shown = false;

	// Must be called once per frame, as a popup that opened and closed between two looks would be
	// missed.
	void Look() {
		const bool now = !id.empty() && Pelkan::PopupManager::Instance()->CheckPopupIsActive(id);
		// Adds one only when the popup goes from hidden to shown: the looks off, on, on, off, on
		// count two shows.
		shows += now && !shown;
		shown = now;
	}
};

// Runs frames until the condition holds, watching the popup; false when the time ran out.
bool RunWatching(Launch& launch, double maxSeconds, PopupWatch& watch, const std::function<bool()>& condition) {
	// The look comes before the condition, so a condition may rely on the watch's state for this
	// very frame. A condition that is always false simply runs the whole time with the watch on.
	for (int frame = 0; frame < maxSeconds * 60; ++frame) {
		watch.Look();
		if (condition())
			return true;
		launch.Frame();
	}
	// The last frame has had no look yet; without this one a popup opening in it would go
	// uncounted.
	watch.Look();
	return condition();
}

// Its plays use real swipes, so the view itself makes the completion that the follow-ups react to.
class LevelCompleteFollowUpTest : public QuillTest::LaunchTest {
protected:
	LevelCompleteFollowUpTest() : LaunchTest("quill-complete-followup-") {}
};

// The tenth levels the quotes notice rule sorts, read from the game's own level data: the first in an odd
// category past the second once the quotes are open ("open") and the first in an even category ("even"); 0
// when the catalogue has none.
Json TenthLevels(const fs::path& folder) {
	// Asks the game in a launch of its own, because the catalogue can be read only where the game
	// runs.
	return InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		const int quotesOpen = ConfigHelper::Instance().UnlockQuotesLevel;
		Json found{{"open", 0}, {"even", 0}};
		// Past the catalogue's end the game serves replacement levels without end: stop once both are found.
		for (int level = 10; level <= 100000 && (found["open"] == 0 || found["even"] == 0); level += 10) {
			std::shared_ptr<LevelData> data = GameController::Instance()->GetLevelDataByLevelNum(level);
			// No data means the numbers have run out; what was not found stays 0 and fails the
			// caller's assertion.
			if (!data)
				break;
			const int category = data->CategoryNumber;
			// An even category is "even" whatever the level. An odd one is "open" from category 3
			// on and only once the level has reached the quotes' opening; category 1, for example,
			// gives an empty string and is passed over.
			const char* kind = category % 2 == 0 ? "even" : category > 2 && level >= quotesOpen ? "open" : "";
			if (*kind && found[kind] == 0)
				found[kind] = level;
		}
		return found;
	});
}

// The special levels swiped to their end: a first completion opens its follow-up once and its button leads on;
// a replay of the same level opens nothing and Next goes to the level after it.
TEST_F(LevelCompleteFollowUpTest, ASpecialLevelsFirstCompletionOpensItsFollowUpOnceAndItsReplayNone) {
	struct Case {
		// Played twice in one launch, first as a first completion and then as a replay.
		int level;
		// Empty: the level opens nothing.
		std::string popup;
	};
	// The two numbers come before the cases, and a child gets them as the replayed answer of that
	// first launch, so parent and children go through the same list.
	const Json tenth = TenthLevels(folder);
	ASSERT_FALSE(tenth.contains("died")) << tenth.dump();
	ASSERT_GT(tenth["open"].get<int>(), 0) << tenth.dump();
	ASSERT_GT(tenth["even"].get<int>(), 0) << tenth.dump();
	const Case cases[] = {{11, "UnlockQuotesGamePopup"},
	                      {22, "GroupLeaderboardBeginPopup"},
	                      {tenth["even"].get<int>(), ""},
	                      {tenth["open"].get<int>(), "UnlockQuotesLevelPopup"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.level);
		// Each case begins with a new profile, cleared by the parent alone.
		if (!QuillTest::InChildProcess()) {
			fs::remove_all(folder);
			fs::create_directories(folder);
		}
		Json seen = InChild([&] {
			// Only level 22 is about the tournament; in the other cases its popup could cover Home
			// and the page.
			const bool tournament = c.level == 22;
			Launch launch(folder, tournament ? Launch::Options{} : QuillTest::WithoutTournamentOptions());
			WallClockOnTheManualClock();
			launch.RunUntilHome();
			UserInfo& user = UserInfo::Instance();
			user.SetRemoveAds(true);
			user.GuidContext().HasFoundExtraWords = true;
			QuillTest::SkipHomeGuides();
			QuillTest::SkipDailyChests();
			// Leaves this level as the next to be passed, so the first round is a first
			// completion.
			GameController::Instance()->SetPassedLevel(c.level - 1);
			launch.Settle(1);
			Json result{{"category", GameController::Instance()->GetLevelDataByLevelNum(c.level)->CategoryNumber}};
			// A level that opens nothing is watched for the quotes notice, the one its tenth place could bring.
			PopupWatch watch{c.popup.empty() ? "UnlockQuotesLevelPopup" : c.popup};
			EdgeLightButton* next = Page()->playNextButton;
			// The page is ready when it waits for the player, either at a pressable Next or at the
			// follow-up lying over it.
			auto pageReady = [&launch, next, &watch] {
				return launch.CurrentScreen() == "LevelCompletePage" &&
				       ((next->ActiveSelf() && next->Interactable()) || watch.shown);
			};
			// The same watch serves both rounds, so the replay must add nothing to its count.
			for (const bool replay : {false, true}) {
				const std::string round = replay ? "replay" : "first";
				if (!OpenLevel(launch, c.level) || !SwipeEveryWord(launch)) {
					// Names the popups that were up, as one lying over the board is a likely
					// reason for a failed swipe.
					Json active = Json::array();
					for (Pelkan::Popup* popup : Pelkan::PopupManager::Instance()->_ActivePopups)
						active.push_back(popup->Id());
					return Json{{"error", "level not swiped to its end"}, {"round", round}, {"popups", active}};
				}
				Json& seenRound = result[round];
				// A level that ends its category first hands out the category's reward card.
				seenRound["ready"] = RunWatching(launch, 12, watch, [&] {
					QuillTest::ClaimRewardCard(launch);
					return pageReady();
				});
				// Time for a follow-up queued behind the Next button to open.
				RunWatching(launch, 1, watch, [] { return false; });
				seenRound["shows"] = watch.shows;
				seenRound["first"] = Page()->_Data && Page()->_Data->IsFirstCompleted;
				if (c.level == 22)
					seenRound["tournamentStarted"] = GroupLeaderboardManager::Instance().HasStart;
				auto* popups = Pelkan::PopupManager::Instance();
				// A follow-up takes presses once its entrance has played.
				if (watch.shown)
					launch.Settle(1.5);
				// Each follow-up has its own way on. With none shown, as on the replays, Next
				// leads on directly; the popups of levels 11 and 22 do so by their own button.
				if (!watch.shown) {
					launch.Tap(next->gameObject());
				} else if (c.level == 11) {
					launch.Tap(static_cast<UnlockQuotesGamePopup*>(popups->GetPopupById(c.popup))->okButton);
				} else if (c.level == 22) {
					auto* begin = static_cast<GroupLeaderboardBeginPopup*>(popups->GetPopupById(c.popup));
					// Read before the tap, which closes the popup.
					seenRound["beginCaption"] = begin->playButtonText->text();
					launch.Tap(begin->playButton->gameObject());
				} else {
					// OK keeps the page with its glows back on; Next leads on.
					launch.Tap(static_cast<UnlockQuotesLevelPopup*>(popups->GetPopupById(watch.id))->okButton);
					launch.Settle(0.5);
					seenRound["afterOk"] = {launch.CurrentScreen(), Page()->GiftBgParticle->ActiveSelf()};
					launch.Tap(next->gameObject());
				}
				// A Next of the same show after the follow-up's own button changes nothing.
				Page()->PlayNext(false);
				// Goes on watching, so that a follow-up opening a second time after its button
				// would still be counted.
				RunWatching(launch, 2, watch, [] { return false; });
				seenRound["shows"] = watch.shows;
				seenRound["screen"] = launch.CurrentScreen();
				seenRound["level"] = GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber();
				seenRound["map"] = popups->CheckPopupIsActive("QuotesLevelMapPopup");
				// The map lies over Home and would stay in the way of the replay's start.
				if (seenRound["map"].get<bool>())
					popups->GetPopupById("QuotesLevelMapPopup")->Hide(true, {});
				launch.Settle(0.5);
			}
			// The log has one line for each start of a next level, so a press that started it
			// twice shows up here even though the screen looks the same.
			int levelStarts = 0;
			for (const std::string& line : launch.Lines())
				levelStarts += line.find("开始玩下一关卡") != std::string::npos;
			result["levelStarts"] = levelStarts;
			result["problems"] = QuillTest::UnexpectedProblems(launch.Problems());
			return result;
		});
		ASSERT_FALSE(seen.contains("died")) << seen.dump();
		ASSERT_FALSE(seen.contains("error")) << seen.dump();
		const Json& first = seen["first"];
		const Json& replay = seen["replay"];
		EXPECT_TRUE(first["ready"].get<bool>()) << seen.dump();
		EXPECT_TRUE(first["first"].get<bool>());
		EXPECT_FALSE(replay["first"].get<bool>());
		const bool opens = !c.popup.empty();
		// One show at most, and none for the level that only might have brought the quotes notice.
		EXPECT_EQ(first["shows"], opens ? 1 : 0) << seen.dump();
		// The count covers both rounds, so equal numbers mean that the replay added none: 1 and 1
		// for an opened follow-up, 0 and 0 without one.
		EXPECT_EQ(replay["shows"], first["shows"]) << "a replay opens no follow-up: " << seen.dump();
		EXPECT_EQ(replay["screen"], "Game");
		EXPECT_EQ(replay["level"], c.level + 1);
		if (c.level == 11) {
			EXPECT_EQ(first["screen"], "Home");
			EXPECT_TRUE(first["map"].get<bool>()) << "OK goes Home to the quotes map";
		} else if (c.level == 22) {
			// The tournament is already running when its popup is up, before the play button is
			// pressed.
			EXPECT_TRUE(first["tournamentStarted"].get<bool>());
			EXPECT_EQ(first["beginCaption"], "LEVEL 23");
			EXPECT_EQ(first["screen"], "Game");
			EXPECT_EQ(first["level"], 23) << "the begin popup's play opens the next level once";
		} else {
			EXPECT_EQ(first["screen"], "Game");
			EXPECT_EQ(first["level"], c.level + 1);
		}
		if (c.popup == "UnlockQuotesLevelPopup") {
			EXPECT_EQ(first["afterOk"], (Json{"LevelCompletePage", true}));
		}
		// Both rounds but the quotes' go Home start one level each.
		EXPECT_EQ(seen["levelStarts"], c.level == 11 ? 1 : 2) << seen.dump();
		// Two lines are expected in this play: the one for a repeated Next, which the extra
		// PlayNext call provokes, and the one for the cloud check that was not made.
		std::vector<std::string> unexpected;
		for (const std::string& line : seen["problems"].get<std::vector<std::string>>())
			if (line.find("本次展示已经执行过下一步") == std::string::npos &&
			    line.find("没有完成数据检查,无法同步数据到云端") == std::string::npos)
				unexpected.push_back(line);
		EXPECT_EQ(unexpected, std::vector<std::string>()) << seen["problems"].dump(1);
	}
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// A straight run of the board, either way, that spells a dictionary word the level neither holds nor has
// found; empty when the board has none.
std::vector<CellPos> BonusWordOnBoard(const ActiveLevel& level) {
	// Tries each cell as a start and walks in four directions, one letter at a time, so a word can
	// be read forwards or backwards. The cells come back in reading order, ready for Swipe.
	const BoardData& board = *level.levelSaveData->boardData;
	const auto& words = GameDataHelper::Instance().Words();
	for (int row = 0; row < board.rows; ++row)
		for (int col = 0; col < board.cols; ++col)
			for (const CellPos& step : {CellPos{0, 1}, CellPos{0, -1}, CellPos{1, 0}, CellPos{-1, 0}}) {
				// The walk has no bounds check of its own: it ends at the first 0 that the board
				// gives, and relies on getting one past the edge too.
				std::vector<CellPos> cells;
				std::u16string letters;
				for (CellPos at{row, col}; board.At(at.first, at.second) != 0;
				     at = {at.first + step.first, at.second + step.second}) {
					cells.push_back(at);
					letters.push_back(board.At(at.first, at.second));
					const std::string word = BoardData::ToUtf8(letters);
					// At least three letters, and the shortest match wins: where C, A, R, D lie in
					// a row and both words are in the dictionary, the run ends at CAR. Words of
					// the level and bonus words already found are left out, as neither would count
					// as a new one.
					if (cells.size() >= 3 && words.count(word) && !level.levelData->IsWordInLevel(word) &&
					    !level.levelSaveData->foundExtraWords.count(word))
						return cells;
				}
			}
	// The caller tries another level in this case.
	return {};
}

// Like the completion's kill test, but the earnings come from one bonus word in the middle of a
// level.
class BonusWordsKillTest : public QuillTest::LaunchTest {
protected:
	BonusWordsKillTest() : LaunchTest("quill-bonus-kill-") {}
};

// The word that completes a bonus stage, swiped, then the game stopped dead while the stage's burst runs: each
// relaunch finds the stage's coins once and the stage advanced once.
TEST_F(BonusWordsKillTest, AStopDuringTheStagesBurstKeepsItsCoinsAndItsStageOnce) {
	// Frames after the swipe's release: the counting wait, the fill, the burst, the collection.
	for (const int stopAt : {1, 40, 90, 160}) {
		SCOPED_TRACE(stopAt);
		// A fresh profile for each stop, made by the parent so that the relaunch finds what the
		// killed child wrote.
		if (!QuillTest::InChildProcess()) {
			fs::remove_all(folder);
			fs::create_directories(folder);
		}
		Json killed = InChild([&] {
			Launch launch(folder, QuillTest::WithoutTournamentOptions());
			launch.RunUntilHome();
			UserInfo& user = UserInfo::Instance();
			user.SetRemoveAds(true);
			user.GuidContext().HasFoundExtraWords = true;
			GameController::Instance()->SetPassedLevel(3);
			QuillTest::SkipDailyChests();
			launch.Settle(1);
			// One word short of the first stage's ten.
			user.SetToolContext(ToolContext{0, 9, 9});
			// Not every board holds a bonus word, so levels 4 to 19 are opened in turn. The search
			// ends on the first that has one, and that level is still open for the swipe.
			std::vector<CellPos> cells;
			for (int number = 4; number < 20 && cells.empty(); ++number)
				if (OpenLevel(launch, number))
					cells = BonusWordOnBoard(*GameController::Instance()->CurrentActiveLevel());
			if (cells.empty())
				return Json{{"error", "no board with a bonus word"}};
			// The nine counted words must be on disk before the swipe, and the coins noted next
			// belong to the same state.
			Pelkan::SaveManager::Instance().Save();
			Engine::WriteFileAtomic(folder / "before.json", Json{{"coins", user.Coins()}}.dump());
			auto* view = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"))->crushGame;
			launch.Settle(1);
			Swipe(launch, *view->gridHandler, cells);
			// The four stops fall between 1/60 s and 2.7 s after the release.
			for (int frame = 0; frame < stopAt; ++frame)
				launch.Frame();
			// Notes what the running game held just before the stop. A wrong number after the
			// relaunch can then be told apart: never paid, or paid and not saved.
			Engine::WriteFileAtomic(
			    folder / "stopped.json",
			    Json{{"stage", user.ToolContext().CurrentBounsStage},
			         {"times", user.ToolContext().FoundBounsWordsTimes},
			         {"collection", Pelkan::PopupManager::Instance()->CheckPopupIsActive("ToolsContainerPopup")}}
			        .dump());
			std::raise(SIGKILL);
			return Json{{"error", "not stopped"}};
		});
		ASSERT_TRUE(killed.contains("died")) << killed.dump();
		Json found = InChild([&] {
			Json before = Json::parse(Engine::ReadFile(folder / "before.json").value_or("{}"), nullptr, false);
			Json stopped = Json::parse(Engine::ReadFile(folder / "stopped.json").value_or("{}"), nullptr, false);
			// Both files are needed; one that is missing means the launch ended earlier than
			// planned.
			if (!before.contains("coins") || !stopped.contains("stage"))
				return Json{{"error", "nothing written before the stop"}};
			Launch launch(folder, QuillTest::WithoutTournamentOptions());
			launch.RunUntilHome();
			launch.Settle(1);
			const ToolContext& tools = UserInfo::Instance().ToolContext();
			// Coins are given as the gain over the noted start, the other values as they are.
			return Json{{"coins", UserInfo::Instance().Coins() - before["coins"].get<int>()},
			            {"stage", tools.CurrentBounsStage},
			            {"count", tools.CurrentBounsWordsCount},
			            {"times", tools.FoundBounsWordsTimes},
			            {"stopped", stopped}};
		});
		ASSERT_FALSE(found.contains("died")) << found.dump();
		ASSERT_FALSE(found.contains("error")) << found.dump();
		// Holds for the stop after a single frame too, so the payment has to come before the
		// counting and the burst.
		EXPECT_EQ(found["stopped"]["stage"], 1) << "the stop came after the stage was paid";
		EXPECT_EQ(found["stopped"]["times"], 10) << "one swiped word counts once";
		// The coins of one stage: 0 would mean a lost payment, 50 one made again at the relaunch.
		EXPECT_EQ(found["coins"], 25) << found.dump();
		EXPECT_EQ(found["stage"], 1);
		// The ninth and tenth word are both used up by the stage: 9 + 1 reaches its ten, and the
		// count starts again at 0.
		EXPECT_EQ(found["count"], 0);
		EXPECT_EQ(found["times"], 10);
		if (stopAt == 160) {
			EXPECT_TRUE(found["stopped"]["collection"].get<bool>()) << "the last stop falls in the collection";
		}
	}
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// Drives the button directly on an open page, as only one of its three answers could come from a
// single completion.
class PiggyBankHandOffTest : public QuillTest::LaunchTest {
protected:
	PiggyBankHandOffTest() : LaunchTest("quill-piggy-handoff-") {}
};

// The page's piggy button hands a level's coins over: the shown count climbs by the landed coins and ends on
// the bank's real content; a full bank's coins bounce off, first to the left; an idle bank answers at once.
TEST_F(PiggyBankHandOffTest, TheButtonCountsTheLandedCoinsBouncesThemOffAFullBankAndAnswersAtOnceWhenIdle) {
	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		UserInfo::Instance().SetRemoveAds(true);
		GameController::Instance()->SetPassedLevel(30);
		QuillTest::SkipDailyChests();
		// The product sets the bank's limit, here 1990, and is listed before the bank is started.
		auto product = std::make_shared<ProductEntity>();
		product->Id = product->ProductId = "piggy_bank";
		product->Coins = 1990;
		ConfigHelper::Instance().ProductList.push_back(product);
		PiggyBankManager& bank = PiggyBankManager::Instance();
		ExtensionMethod::Start(bank);
		launch.Settle(1);
		if (!OpenLevel(launch, 12))
			return Json{{"error", "level 12 did not open"}};
		// A replay shows the page without a hand-off of its own.
		CompleteLikeTheView(true);
		// Only lets the page run until it is at rest; the measured times are not used.
		NextTimes(launch, 5);
		// The page holds the button as another type, so the cast is checked before use.
		auto* button = dynamic_cast<PiggyBankButton*>(Page()->piggyBankButton);
		if (!button || !bank.HasValid())
			return Json{{"error", "no running bank on the page"}};

		// Frames until the callback, the counts shown on the way and the first coin's way off a full bank.
		auto handOff = [&launch, button] {
			// Empty until the callback comes, so an answer of false can be told from no answer
			// yet.
			std::optional<bool> answer;
			int frames = 0;
			Json shown = Json::array();
			std::string bounce;
			std::map<Engine::GameObject*, float> lastX;
			button->AfterCompletedNewLevel([&answer](bool played) { answer = played; });
			// Read before the first frame, so it is true only when the callback ran inside the
			// call itself.
			const bool atOnce = answer.has_value();
			shown.push_back(button->coinText->text());
			// Gives up after 240 frames, or 4 s, roughly twice the expected length.
			for (; !answer && frames < 240; ++frames) {
				launch.Frame();
				const std::string text = button->coinText->text();
				// Keeps a text only when it differs from the last, so the list holds the steps of
				// the count and not one entry per frame.
				if (shown.empty() || shown.back() != text)
					shown.push_back(text);
				// Looks at each flying coin and remembers its place, as the direction shows only
				// from one frame to the next. The first sign decides: beyond -20 is left, a small
				// move back to the right is right, and a jump of 50 or more is not taken for a
				// bounce.
				for (size_t i = 0; i < button->animationContainer->ChildCount(); ++i) {
					Engine::GameObject* coin = button->animationContainer->GetChild(i);
					if (!coin->ActiveSelf())
						continue;
					const float x = coin->GetTransform()->LocalPosition().x;
					// Flying in, coins move left down to the landing at 8; a bounce leaves it.
					if (bounce.empty() && x < -20)
						bounce = "left";
					else if (bounce.empty() && lastX.count(coin) && x > lastX[coin] && x - lastX[coin] < 50)
						bounce = "right";
					lastX[coin] = x;
				}
			}
			return Json{{"answer", answer.value_or(false)},
			            {"atOnce", atOnce},
			            {"seconds", frames / 60.0},
			            {"shown", shown},
			            {"bounce", bounce}};
		};
		// 15 coins below the limit, so the 25 handed over do not fit and the bank ends full.
		bank.Context.CurrentCoin = 1975;
		bank.Context.HasMaxedOut = false;
		Json result;
		result["filling"] = handOff();
		result["filling"]["bank"] = bank.Context.CurrentCoin;
		result["filling"]["full"] = bank.Context.HasMaxedOut;
		// Uses the bank as the first hand-off left it, at 1990 and marked full, so the order of
		// the two matters.
		result["full"] = handOff();
		result["full"]["bank"] = bank.Context.CurrentCoin;
		// A purchased bank takes no more coins. It comes last, as the flag stays set.
		bank.Context.HasPurchased = true;
		result["idle"] = handOff();
		result["idle"]["hidden"] = !button->gameObject()->ActiveSelf();

		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_FALSE(seen.contains("error")) << seen.dump();
	const Json& filling = seen["filling"];
	EXPECT_TRUE(filling["answer"].get<bool>());
	EXPECT_NEAR(filling["seconds"].get<double>(), 2.15, 0.05) << filling;
	// Ten landings of 2 coins take the shown number from 1975 to 1995, past the limit; the last
	// step sets it to the bank's real content, 1990.
	Json counts = Json::array({"1975"});
	for (int coins = 1977; coins <= 1995; coins += 2)
		counts.push_back(std::to_string(coins));
	counts.push_back("1990");
	EXPECT_EQ(filling["shown"], counts);
	EXPECT_EQ(filling["bank"], 1990);
	EXPECT_TRUE(filling["full"].get<bool>());
	// Coins that go into the bank do not bounce.
	EXPECT_EQ(filling["bounce"], "");
	const Json& full = seen["full"];
	EXPECT_TRUE(full["answer"].get<bool>());
	EXPECT_NEAR(full["seconds"].get<double>(), 2.15, 0.05) << full;
	EXPECT_EQ(full["shown"], Json::array({"1990"})) << "a full bank's count stays";
	EXPECT_EQ(full["bank"], 1990);
	EXPECT_EQ(full["bounce"], "left");
	// False tells the page that no animation was played, so it need not wait.
	EXPECT_FALSE(seen["idle"]["answer"].get<bool>());
	EXPECT_TRUE(seen["idle"]["atOnce"].get<bool>());
	EXPECT_TRUE(seen["idle"]["hidden"].get<bool>());
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// Its plays are about where Next leads and what starts on the way.
class LevelCompleteNextTest : public QuillTest::LaunchTest {
protected:
	LevelCompleteNextTest() : LaunchTest("quill-complete-next-") {}
};

// Past the quests' start level in this run: a daily puzzle's way Home leaves them alone, the way to the next
// level starts them.
TEST_F(LevelCompleteNextTest, TheQuestsStartOnlyOnTheWayToTheNextLevel) {
	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		WallClockOnTheManualClock();
		launch.RunUntilHome();
		UserInfo::Instance().SetRemoveAds(true);
		// Rated already, so no rating prompt comes over the page.
		UserInfo::Instance().SetRateStar(5);
		QuillTest::SkipDailyChests();
		QuillTest::SkipHomeGuides();
		launch.Settle(1);
		// Read before the passed level is raised, as a quest line already running would make the
		// later checks mean nothing.
		const bool startedAtLaunch = QuestsManager::Instance().HasStart();
		// The passed level alone meets the quests' condition from here on, so only the way taken
		// decides whether they start.
		GameController::Instance()->SetPassedLevel(ConfigHelper::Instance().StartQuestLevel);
		CrushGameDailyPuzzleHandler::Instance().InitialDate(Engine::DateTime(2026, 9, 14));
		auto parameters = std::make_shared<GameParameters>();
		parameters->PlayMode = PlayMode::DailyChallenge;
		parameters->Source = "Home";
		Pelkan::ScreenManager::Instance()->Show("Game", Engine::MakeArgs(parameters));
		launch.Settle(1.5);
		if (GameController::Instance()->CurrentActiveLevel()->PlayMode != PlayMode::DailyChallenge)
			return Json{{"error", "the daily level did not open"}};
		CompleteLikeTheView(false);
		// The daily page leaves for Home by itself after 5.5 s, so nothing is tapped here.
		RunUntil(launch, 8, [&launch] { return launch.CurrentScreen() == "Home"; });
		const bool afterDaily = QuestsManager::Instance().HasStart();
		auto* popups = Pelkan::PopupManager::Instance();
		// The daily popup opens over Home after such a level and is closed before the next level
		// is opened.
		if (Pelkan::Popup* daily = popups->GetPopupById("DailyPuzzleMainPopup"); daily && daily->IsActive)
			daily->Hide(true, {});
		launch.Settle(0.5);
		// An ordinary level this time, so its Next goes on to another level and not Home.
		if (!OpenLevel(launch, ConfigHelper::Instance().StartQuestLevel + 1))
			return Json{{"error", "the next level did not open"}};
		CompleteLikeTheView(false);
		NextTimes(launch, 8);
		launch.Tap(Page()->playNextButton->gameObject());
		launch.Settle(1);
		Json active = Json::array();
		for (Pelkan::Popup* popup : Pelkan::PopupManager::Instance()->_ActivePopups)
			active.push_back(popup->Id());
		return Json{{"popups", active},
		            {"atLaunch", startedAtLaunch},
		            {"afterDaily", afterDaily},
		            {"afterNext", QuestsManager::Instance().HasStart()},
		            {"screen", launch.CurrentScreen()}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_FALSE(seen.contains("error")) << seen.dump();
	EXPECT_FALSE(seen["atLaunch"].get<bool>());
	EXPECT_FALSE(seen["afterDaily"].get<bool>());
	EXPECT_TRUE(seen["afterNext"].get<bool>()) << seen.dump();
	EXPECT_EQ(seen["screen"], "Game");
}

// The game source's last level swiped to its end: Next reads "HOME" and goes there.
TEST_F(LevelCompleteNextTest, TheLastLevelsNextGoesHome) {
	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		UserInfo::Instance().SetRemoveAds(true);
		// Rated already, so no rating prompt comes over the page.
		UserInfo::Instance().SetRateStar(5);
		QuillTest::SkipDailyChests();
		QuillTest::SkipHomeGuides();
		launch.Settle(1);
		// Asks for level 1048576, far past the catalogue, and takes the GameLevelNumber of the
		// answer, not the number asked for, as the last level.
		const int last = GameController::Instance()->GetLevelDataByLevelNum(1 << 20)->GameLevelNumber;
		GameController::Instance()->SetPassedLevel(last - 1);
		if (!OpenLevel(launch, last) || !SwipeEveryWord(launch))
			return Json{{"error", "the last level was not swiped to its end"}, {"last", last}};
		// The last level ends its category: its reward card is claimed first.
		EdgeLightButton* next = Page()->playNextButton;
		CollectSingleRewardPopup* card = RewardPopup();
		// Claims the cards one by one, three at most, until Next takes presses. The wait ends on
		// either of the two, so a level without a card does not use up its 8 s.
		for (int round = 0; round < 3 && !(next->ActiveSelf() && next->Interactable()); ++round) {
			RunUntil(launch, 8, [card, next] {
				return (card->IsActive && card->claimButton->ActiveSelf()) ||
				       (next->ActiveSelf() && next->Interactable());
			});
			if (card->IsActive)
				launch.Tap(card->claimButton->gameObject());
			launch.Settle(0.5);
		}
		// The last claim may still be playing out when the rounds are used up, so Next is waited
		// for once more.
		RunUntil(launch, 8, [next] { return next->ActiveSelf() && next->Interactable(); });
		// Taken before the press, as the page is left by it.
		const std::string caption = next->Text();
		launch.Tap(next->gameObject());
		launch.Settle(1);
		// An odd category past the second opens a quotes level on a tenth level: once its OK closes the
		// notice, the same button goes on.
		bool notice = false;
		// Walks over a copy of the list, because the tap closes a popup and so changes the list
		// the loop would be standing on.
		for (Pelkan::Popup* popup : std::vector<Pelkan::Popup*>(Pelkan::PopupManager::Instance()->_ActivePopups))
			if (popup->Id() == "UnlockQuotesLevelPopup") {
				launch.Tap(static_cast<UnlockQuotesLevelPopup*>(popup)->okButton);
				notice = true;
			}
		// Without the notice the first press has already left the page, and a second tap has
		// nothing to press.
		if (notice) {
			launch.Settle(1);
			RunUntil(launch, 8, [next] { return next->ActiveSelf() && next->Interactable(); });
			launch.Tap(next->gameObject());
			launch.Settle(1);
		}
		Json active = Json::array();
		for (Pelkan::Popup* popup : Pelkan::PopupManager::Instance()->_ActivePopups)
			active.push_back(popup->Id());
		return Json{{"popups", active}, {"caption", caption}, {"screen", launch.CurrentScreen()}, {"last", last}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_FALSE(seen.contains("error")) << seen.dump();
	EXPECT_EQ(seen["caption"], "HOME") << seen.dump();
	// Together with the caption this shows that the button does what it says when there is no
	// level to go on to.
	EXPECT_EQ(seen["screen"], "Home") << seen.dump();
}

} // namespace
} // namespace Gridwell
