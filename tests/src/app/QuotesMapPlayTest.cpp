/*
 * Plays the quotes map in a launched game, from the regular level that unlocks it to the end of
 * its first category, and checks what the player would see on the way. A test first seeds a
 * profile in one child, then launches again on the same folder, so the second launch reads its
 * progress from disk. The child taps, drags and gathers its observations into one Json value; the
 * expectations run on that value after the child has returned. Helpers find map slots by level
 * number and wait for popups frame by frame, so the order of taps, waits and readings is part of
 * what is tested.
 */
#include "Launch.h"
#include "PlayKit.h"
#include "QuotesWheelPlay.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "app/UIController.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/Toast.h"
#include "core/themes/KvButton.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "economy/rewards/CollectSingleRewardPopup.h"
#include "modes/maps/QuotesButton.h"
#include "modes/maps/QuotesLevelItemUI.h"
#include "modes/maps/QuotesLevelMapPopup.h"
#include "modes/maps/QuotesLevelMapUI.h"
#include "modes/maps/UnlockQuotesGamePopup.h"
#include "modes/maps/UnlockQuotesLevelPopup.h"
#include "modes/quotes/QuotesGame.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"
#include "play/guide/GuidUI.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/BackToCrushGameTipPopup.h"
#include "play/view/CrushGame.h"
#include "play/view/GameBase.h"
#include "play/view/GamePage.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::RunUntil;
using QuillTest::SavedRecord;
using QuillTest::Shoot;

// The quotes map through the composed game, tapped where the player taps.
class QuotesMapPlayTest : public QuillTest::LaunchTest {
protected:
	QuotesMapPlayTest() : LaunchTest("quill-quotesmap-play-") {}

	// A first launch that leaves a saved profile at the passed level, without ads and Home's guides.
	void SeedProfile(int passed) {
		// The profile reaches the later launches only through the files in folder, while the
		// returned Json carries the passed level back for the check below.
		Json seeded = InChild([&] {
			Launch launch(folder, QuillTest::WithoutTournamentOptions());
			launch.RunUntilHome();
			launch.Settle(1);
			UserInfo& user = UserInfo::Instance();
			user.SetPassedLevel(passed);
			user.SetRemoveAds(true);
			QuillTest::SkipHomeGuides();
			// The daily chests would open over Home and the level-complete page ahead of the quotes' unlock.
			QuillTest::SkipDailyChests();
			// With 10 levels passed the flag stays false, so the first test still meets the map's
			// guide; with 59 it is true, and the second test starts with that guide already
			// counted as shown.
			user.GuidContext().HasTipQuotesMapOperateGuide = passed > 10;
			// Saving comes after the last change to the user, because a value set later would not
			// be in the files that the next launch loads.
			Pelkan::SaveManager::Instance().Save();
			return Json{{"passed", user.PassedLevel()}};
		});
		ASSERT_EQ(seeded["passed"], passed) << seeded.dump();
	}
};

// The cast is unchecked and callers use the result at once, so the id must belong to a popup of
// this type that the manager already holds.
QuotesLevelMapPopup* Map() {
	return static_cast<QuotesLevelMapPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("QuotesLevelMapPopup"));
}

// A gift slot carries the number of the level it belongs to, so number 5 matches both a level slot
// and a gift slot; the _GiftFlag test keeps them apart. The answer is null when no sub-map in the
// content holds the level, which callers have to check before tapping it.
QuotesLevelItemUI* SlotOf(int level) {
	for (QuotesLevelMapUI* sub : Map()->SubMapsInContent())
		for (QuotesLevelItemUI* slot : sub->slots)
			if (slot->Data && slot->Data->GameLevelNumber == level && !slot->_GiftFlag)
				return slot;
	return nullptr;
}

// The quote level the game screen plays, 0 when it shows none.
int QuoteOnScreen() {
	// The handler's level alone is not enough: the quotes view must also be active in the
	// hierarchy, so a level that is set while its view is hidden still answers 0.
	auto* page = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
	auto level = QuotesGameHandler::Instance().CurrentActiveLevel();
	if (!page || !page->quotesGame || !page->quotesGame->gameObject()->ActiveInHierarchy() || !level)
		return 0;
	return level->CurrentLevelNumber();
}

// What the word-search view does with the last word of a first completion, then the page.
void CompleteLikeTheView() {
	GameController& controller = *GameController::Instance();
	std::shared_ptr<ActiveLevel> level = controller.CurrentActiveLevel();
	// The completed flag and the passed level are set before the event and the page, so that
	// whatever reacts to them reads the new progress.
	level->SetIsCompleted(true);
	// The passed level is only ever raised here: with 10 passed, completing level 11 makes it 11,
	// while completing an older level would leave it as it was.
	if (controller.PassedLevel() < level->CurrentLevelNumber())
		controller.SetPassedLevel(level->CurrentLevelNumber());
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::LevelCompelted(), Engine::MakeArgs(level, true));
	auto data = std::make_shared<LevelCompletedData>();
	data->Level = level;
	data->IsFirstCompleted = true;
	// All the level's words are handed over as found, which stands for the drags that this
	// shortcut leaves out.
	data->FoundWords = level->levelData->Words;
	Pelkan::ScreenManager::Instance()->Show("LevelCompletePage", Engine::MakeArgs(data));
}

// The problems of a launch beyond two that these plays meet by design: Home asks for the daily reward
// popup, which is not in the scene yet, and a level completed without a cloud check cannot sync.
std::vector<std::string> Unexpected(const Launch& launch) {
	std::vector<std::string> left;
	// A line is dropped as soon as it contains one of the two texts, wherever in the line it
	// stands; the rest keep their order.
	for (const std::string& line : QuillTest::UnexpectedProblems(launch.Problems()))
		if (line.find("DailyRewardPopup") == std::string::npos &&
		    line.find("没有完成数据检查,无法同步数据到云端") == std::string::npos)
			left.push_back(line);
	return left;
}

// Waits up to maxSeconds for the popup; false when it never opened.
bool WaitForPopup(Launch& launch, const std::string& id, double maxSeconds) {
	// Time is counted as 60 frames to the second, so a limit of 10 allows 600 frames. The check
	// comes before the frame, so a popup that is already open is reported without advancing the
	// game.
	for (int frame = 0; frame < maxSeconds * 60; ++frame) {
		if (Pelkan::PopupManager::Instance()->CheckPopupIsActive(id))
			return true;
		launch.Frame();
	}
	return false;
}

// The counterpart of SlotOf for the gift that closes a category: it is found under the number of
// the category's last level, 5 for the first one.
QuotesLevelItemUI* GiftOf(int level) {
	for (QuotesLevelMapUI* sub : Map()->SubMapsInContent())
		for (QuotesLevelItemUI* slot : sub->slots)
			if (slot->Data && slot->Data->GameLevelNumber == level && slot->_GiftFlag)
				return slot;
	return nullptr;
}

// The open map as the player sees it around the first category.
Json MapLooks() {
	// Map() is used without a check, so the popup has to exist even when the "open" entry turns
	// out false.
	Json looks{{"open", Pelkan::PopupManager::Instance()->CheckPopupIsActive("QuotesLevelMapPopup")},
	           {"goToCurrent", Map()->gotoCurrentLevelButton->gameObject()->ActiveSelf()}};
	// Levels 1 and 5 are the ends of the first category, 6 and 7 the start of the second. A slot
	// that is not found becomes a null entry, so the comparison fails on that level with a
	// readable dump instead of the child crashing.
	for (int level : {1, 5, 6, 7}) {
		QuotesLevelItemUI* slot = SlotOf(level);
		looks[std::to_string(level)] = slot ? Json{{"mask", slot->maskImage->gameObject()->ActiveSelf()},
		                                           {"lock", slot->levelLockIcon->ActiveSelf()},
		                                           {"lotus", slot->lotus->ActiveSelf()}}
		                                    : Json();
	}
	if (QuotesLevelItemUI* six = SlotOf(6)) {
		// The slot's centre is compared with a screen height of 1920 design units, which Px()
		// scales to the pixels that Centre answers in. Without a slot for level 6 the key is left
		// out, which also fails the comparison.
		const float y = QuillTest::Centre(six->gameObject()).y;
		looks["sixOnScreen"] = y > 0 && y < 1920 * QuillTest::Px();
	}
	QuotesLevelItemUI* gift = GiftOf(5);
	looks["gift"] =
	    gift ? Json{{"opened", gift->giftImageOpened->ActiveSelf()}, {"closed", gift->giftImage->ActiveSelf()}}
	         : Json();
	return looks;
}

// After the first category with regular level 11 passed: 1 to 5 passed, the gift open; 6, the current
// level, waits for regular level 20 like 7, so it is drawn locked, without the lotus.
Json ShownAtLevelSix() {
	// This value is compared as a whole with the one from MapLooks, so both need the same keys: a
	// level or flag added to one has to be added to the other.
	return Json{{"open", true},
	            {"goToCurrent", false},
	            {"1", {{"mask", false}, {"lock", false}, {"lotus", false}}},
	            {"5", {{"mask", false}, {"lock", false}, {"lotus", false}}},
	            {"6", {{"mask", true}, {"lock", true}, {"lotus", false}}},
	            {"7", {{"mask", true}, {"lock", true}, {"lotus", false}}},
	            {"sixOnScreen", true},
	            {"gift", {{"opened", true}, {"closed", false}}}};
}

// The plan has three parts: pass regular level 11 and follow the unlock to the map, play quote
// levels 1 to 5 with the map leading from one to the next, then launch once more to see that the
// progress was saved.
TEST_F(QuotesMapPlayTest, LevelElevenOpensTheQuotesWhoseMapLeadsThroughTheFirstCategory) {
	SeedProfile(10);
	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		QuillTest::WallClockOnTheManualClock();
		launch.RunUntilHome();
		launch.Settle(1);
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		launch.Tap(home->playButton->gameObject());
		launch.Settle(1.5);
		// Read before the completion below, so that it names the level that Home's play button
		// started: 11 after the seeded 10.
		const int played = GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber();
		CompleteLikeTheView();
		auto* popups = Pelkan::PopupManager::Instance();
		const bool unlockShown = WaitForPopup(launch, "UnlockQuotesGamePopup", 10);
		launch.Settle(1);
		const bool unlockShot = Shoot(launch, folder / "quotes-unlock-game.png");
		auto* unlock = static_cast<UnlockQuotesGamePopup*>(popups->GetPopupById("UnlockQuotesGamePopup"));
		launch.Tap(unlock->okButton);
		launch.Settle(2);
		const std::string screen = launch.CurrentScreen();
		const bool mapOpen = popups->CheckPopupIsActive("QuotesLevelMapPopup");
		// The guide and its picture are taken here because ClearGuide further down removes it.
		const bool guide = Map()->guideMask->ActiveSelf();
		const bool guideShot = Shoot(launch, folder / "quotes-map-guide.png");

		// Level 6 waits for regular level 20; level 1 starts.
		Json looks = Json::object();
		for (int level : {1, 2, 5, 6}) {
			QuotesLevelItemUI* slot = SlotOf(level);
			looks[std::to_string(level)] = slot ? Json{{"mask", slot->maskImage->gameObject()->ActiveSelf()},
			                                           {"lock", slot->levelLockIcon->ActiveSelf()},
			                                           {"lotus", slot->lotus->ActiveSelf()}}
			                                    : Json();
		}
		// The drag and the taps below dereference these two slots, so a map without them ends the
		// child here. The log lines about the level completion and the popups go along to show how
		// far the unlock got.
		if (!SlotOf(1) || !SlotOf(6)) {
			Json lines = Json::array();
			for (const auto& line : launch.Lines())
				if (line.find("LevelComplete") != std::string::npos || line.find("PopupManager") != std::string::npos)
					lines.push_back(line);
			return Json{{"unlockShown", unlockShown}, {"mapOpen", mapOpen}, {"screen", screen}, {"noSlots", true},
			            {"played", played},           {"lines", lines}};
		}
		Map()->ClearGuide();
		// Level 6 lies above the screen: the finger pushes the path down first.
		const Engine::Vector2 from{540 * QuillTest::Px(), 600 * QuillTest::Px()};
		// The finger presses at height 600 and moves in ten steps of 50 units, one to a frame,
		// down to 100, which is still on the screen. The release is fed at the same point as the
		// last move, so it adds no movement of its own.
		QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, from);
		launch.Frame();
		for (int step = 1; step <= 10; ++step) {
			QuillTest::FeedMouse(SDL_MOUSEMOTION, from + Engine::Vector2{0, -50 * QuillTest::Px() * static_cast<float>(step)});
			launch.Frame();
		}
		QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, from + Engine::Vector2{0, -500 * QuillTest::Px()});
		launch.Settle(1.5);
		launch.Tap(SlotOf(6)->button->gameObject());
		launch.Frame();
		// The toast is read one frame after the tap and before the long settle, so the text is the
		// one this tap on the locked level brought up.
		const std::string toast = Pelkan::Toast::Instance()->displayText->text();
		launch.Settle(3);
		const bool mapShot = Shoot(launch, folder / "quotes-map.png");
		Map()->StartCoroutine(Map()->GotoSpecialLevel(1540, nullptr, false));
		launch.Settle(1);
		const bool topShot = Shoot(launch, folder / "quotes-map-top.png");
		// The map has to return to its start before level 1 is tapped, since the jump for the
		// picture above went to level 1540. The slot is looked up again after the jump instead of
		// being kept from before it.
		Map()->StartCoroutine(Map()->GotoSpecialLevel(0, nullptr, true));
		launch.Settle(1);
		launch.Tap(SlotOf(1)->button->gameObject());
		launch.Settle(2);
		Json result{{"played", played},
		            {"unlockShown", unlockShown},
		            {"shots", {unlockShot, guideShot, mapShot, topShot}},
		            {"screen", screen},
		            {"mapOpen", mapOpen},
		            {"guide", guide},
		            {"looks", looks},
		            {"toast", toast},
		            {"requested", launch.Logged("地图页面选择的关卡:1")},
		            {"gameAsked", launch.Logged("进入游戏,来源:QuotesLevelMapPopup,类别:Quotes")},
		            {"mapClosed", !popups->CheckPopupIsActive("QuotesLevelMapPopup")},
		            {"quoteOnScreen", QuoteOnScreen()}};
		// What follows uses the view's wheel and sentence, so without quote level 1 on screen the
		// result goes back as it is; the assertion on "quoteOnScreen" then stops the test before
		// it reads the fields that are not there.
		QuotesGame* view = QuillTest::QuotesView();
		if (!view || QuoteOnScreen() != 1)
			return result;
		// The tip bubble over the board leaves every wheel letter to the finger.
		result["bubble"] = GuidUI::Instance()->Shown();
		result["lettersTakePresses"] = QuillTest::EveryLetterTakesAPress(*view->letterWheel);

		// Each first completion: the map opens as a new completion, draws the lotus on the level just
		// passed, moves it to the next one and starts that level.
		UserInfo& user = UserInfo::Instance();
		Json levels = Json::array();
		for (int number = 1; number <= 5; ++number) {
			view = QuillTest::QuotesView();
			// The coins are noted before the first word so that later entries can be differences:
			// for level 5 a gift of 25 shows as 25, whatever the player owned before.
			Json level{{"number", QuoteOnScreen()}, {"coinsBefore", user.Coins()}};
			// Level 2 teaches the shuffle: its tip waits for a tap on the shuffle tool.
			if (number == 2) {
				RunUntil(launch, 3, [] { return GuidUI::Instance()->Shown() == "QuotesShuffleTool"; });
				launch.Tap(view->shuffleButton);
				launch.Settle(1);
			}
			Json words = Json::array();
			// An empty current word means that the sentence is complete. A word that the wheel
			// does not accept stays current and would be dragged again, so the guard ends the loop
			// after 12 rounds.
			for (int guard = 0; guard < 12 && !view->sentenceHandler->CurrentWord().empty(); ++guard) {
				words.push_back(view->sentenceHandler->CurrentWord());
				// A word that cannot be dragged on this wheel ends the child with the levels
				// finished so far; the parent then misses the six entries it asks for and prints
				// the whole result.
				if (!QuillTest::Drag(launch, *view->letterWheel, words.back().get<std::string>())) {
					result["notOnWheel"] = words.back();
					result["levels"] = levels;
					return result;
				}
				// The next word's letters fade in; after the last, the map's sequence is watched from its start.
				if (!view->sentenceHandler->CurrentWord().empty())
					launch.Settle(0.8);
			}
			level["words"] = words.size();
			level["number"] = view->CurrentLevel()->CurrentLevelNumber();
			level["passed"] = user.PassedQuoteLevelNum();
			// Both coin counts are taken right after the last drag, before any further frame is
			// run here. That is how the test tells that the gift was paid and written to disk with
			// the completion and not later by the map or the popup.
			level["coinsAtCompletion"] = user.Coins() - level["coinsBefore"].get<int>();
			level["savedCoins"] = SavedRecord("UserInfo").value("Coins", 0) - level["coinsBefore"].get<int>();
			level["mapOpened"] = WaitForPopup(launch, "QuotesLevelMapPopup", 8);
			level["newCompletion"] = Map()->_Data.CompletedNewLevel;
			// Level 5 has no next level to start, since 6 is locked, so the lotus is not followed
			// here; the gift popup comes instead and is handled after the loop.
			if (number == 5) {
				levels.push_back(level);
				break;
			}
			// The two flags record an order. Readings of [true, false] and later [false, true] set
			// first before, then after. If the lotus stood on the next level from the start,
			// before would stay false, and so would after.
			bool before = false, after = false;
			Json trail = Json::array();
			// The next level counts as started when its view is active, carries the next number
			// and is no longer under the map; with the map still open the watch on the lotus goes
			// on.
			auto started = [number, popups] {
				QuotesGame* on = QuillTest::QuotesView();
				return on && on->gameObject()->ActiveInHierarchy() && on->CurrentLevel() &&
				       on->CurrentLevel()->CurrentLevelNumber() == number + 1 &&
				       !popups->CheckPopupIsActive("QuotesLevelMapPopup");
			};
			// The watch lasts at most 720 frames. The slots are looked up anew in each one, and
			// frames in which one of them is missing are passed over.
			for (int frame = 0; frame < 12 * 60 && !started(); ++frame) {
				QuotesLevelItemUI* passed = SlotOf(number);
				QuotesLevelItemUI* next = SlotOf(number + 1);
				if (passed && next) {
					const bool onPassed = passed->lotus->ActiveSelf(), onNext = next->lotus->ActiveSelf();
					before = before || (onPassed && !onNext);
					after = after || (before && onNext && !onPassed);
					// A pair is added only when it differs from the last one, so the trail stays a
					// short list of changes. It is there to be read in the dump when the lotus
					// check fails.
					if (trail.empty() || trail.back() != Json{onPassed, onNext})
						trail.push_back(Json{onPassed, onNext});
				}
				launch.Frame();
			}
			level["lotus"] = {before, after};
			level["trail"] = trail;
			launch.Settle(2.5);
			levels.push_back(level);
		}

		// Level 5 closed the first category: its gift opens in the form already paid; the claim without
		// the doubling pays nothing more.
		Json& fifth = levels.emplace_back(Json{});
		// The popup object is fetched before it opens, but its text and buttons are read after the
		// wait, when they hold this gift's values.
		auto* reward = static_cast<CollectSingleRewardPopup*>(popups->GetPopupById("CollectSingleRewardPopup"));
		fifth["giftShown"] = WaitForPopup(launch, "CollectSingleRewardPopup", 6);
		fifth["giftText"] = reward->rewarNumber->text();
		// The gift was already paid with the completion, so this is the amount the claim must
		// leave alone: a difference of 0 later is right, and 25 would mean a second payment.
		const int coinsAtGift = user.Coins();
		// Without a rewarded ad ready the popup offers the plain claim, else the claim beside the doubling.
		RunUntil(launch, 6,
		         [reward] { return reward->claimButton->ActiveSelf() || reward->directClaimButton->ActiveSelf(); });
		fifth["doubleOffered"] = reward->doubleButton->ActiveSelf();
		launch.Tap(reward->claimButton->ActiveSelf() ? reward->claimButton->gameObject()
		                                             : reward->directClaimButton->gameObject());
		// The tip follows the ripple; the regular mode must open level 20 first.
		auto* tip = static_cast<BackToCrushGameTipPopup*>(popups->GetPopupById("BackToCrushGameTipPopup"));
		fifth["tipShown"] = WaitForPopup(launch, "BackToCrushGameTipPopup", 8);
		fifth["tip"] = tip->describeText->text();
		// Read after the wait for the tip, so that a payment arriving late from the claim would
		// still be counted.
		fifth["coinsAfterClaim"] = user.Coins() - coinsAtGift;
		// Its play button, over the open map, closes the map and starts the next regular level.
		launch.Settle(1);
		launch.Tap(tip->playButton);
		launch.Settle(2);
		// A missing current level is reported as 0, which cannot pass for the expected 12, the
		// level after the regular 11 completed at the start.
		const auto regular = GameController::Instance()->CurrentActiveLevel();
		fifth["afterPlay"] = Json{{"tipOpen", popups->CheckPopupIsActive("BackToCrushGameTipPopup")},
		                          {"mapOpen", popups->CheckPopupIsActive("QuotesLevelMapPopup")},
		                          {"screen", launch.CurrentScreen()},
		                          {"level", regular ? regular->CurrentLevelNumber() : 0},
		                          {"asked", launch.Logged("进入游戏,来源:BackToCrushGameTipPopup,类别:Crush")}};
		// The levels are copied into the result, so this has to follow the last write through
		// fifth, which refers to an element of the local array.
		result["levels"] = levels;
		result["problems"] = Unexpected(launch);
		return result;
	});
	// Checked first because a child that died returns none of the entries read below.
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["played"], 11);
	EXPECT_TRUE(seen["unlockShown"].get<bool>()) << "level 11 opens the quotes";
	EXPECT_EQ(seen["shots"], (Json{true, true, true, true}));
	EXPECT_EQ(seen["screen"], "Home");
	EXPECT_TRUE(seen["mapOpen"].get<bool>()) << "OK brings Home with the map open";
	EXPECT_TRUE(seen["guide"].get<bool>()) << "the first visit points at level 1";
	EXPECT_EQ(seen["looks"]["1"], (Json{{"mask", false}, {"lock", false}, {"lotus", true}}));
	// A mask without a lock marks a level whose turn has not come yet, as for 2 and 5. Level 6 has
	// the lock as well, because regular level 20 is still to be passed.
	EXPECT_EQ(seen["looks"]["2"], (Json{{"mask", true}, {"lock", false}, {"lotus", false}}));
	EXPECT_EQ(seen["looks"]["5"], (Json{{"mask", true}, {"lock", false}, {"lotus", false}}));
	EXPECT_EQ(seen["looks"]["6"], (Json{{"mask", true}, {"lock", true}, {"lotus", false}}));
	EXPECT_EQ(seen["toast"], "Complete Regular Mode Level 20 To Unlock");
	EXPECT_TRUE(seen["requested"].get<bool>());
	EXPECT_TRUE(seen["gameAsked"].get<bool>()) << "level 1 goes to the game screen as a quotes level";
	EXPECT_TRUE(seen["mapClosed"].get<bool>());
	ASSERT_EQ(seen["quoteOnScreen"], 1) << seen.dump();
	EXPECT_EQ(seen["bubble"], "QuotesCommonMsg");
	EXPECT_TRUE(seen["lettersTakePresses"].get<bool>()) << "the tip bubble must not cover a wheel letter";
	// Five entries for the levels and a sixth for the gift and the tip. The assertion guards the
	// indexing below, which reaches up to index 5.
	ASSERT_EQ(seen["levels"].size(), 6u) << seen.dump();
	for (int number = 1; number <= 5; ++number) {
		const Json& level = seen["levels"][number - 1];
		SCOPED_TRACE(level.dump());
		EXPECT_EQ(level["passed"], number);
		EXPECT_TRUE(level["mapOpened"].get<bool>());
		EXPECT_TRUE(level["newCompletion"].get<bool>()) << "the map opens for a first completion";
		EXPECT_EQ(level["coinsAtCompletion"], number == 5 ? 25 : 0) << "the gift is paid with the completion";
		EXPECT_EQ(level["savedCoins"], level["coinsAtCompletion"]) << "and saved before the map is asked for";
		if (number < 5) {
			// The entry at index number belongs to the following level: after level 1, index 1
			// must hold number 2.
			EXPECT_EQ(seen["levels"][number]["number"], number + 1) << "the map starts the next level";
			EXPECT_EQ(level["lotus"], (Json{true, true})) << "the lotus moves from the passed level to the next";
		}
	}
	const Json& fifth = seen["levels"][5];
	EXPECT_TRUE(fifth["giftShown"].get<bool>());
	EXPECT_EQ(fifth["giftText"], "+25");
	EXPECT_EQ(fifth["coinsAfterClaim"], 0) << "claimed without the doubling, nothing is paid twice";
	EXPECT_TRUE(fifth["tipShown"].get<bool>());
	EXPECT_EQ(fifth["tip"], "Complete level 20 in regular mode to unlock new levels.");
	EXPECT_EQ(fifth["afterPlay"],
	          (Json{{"tipOpen", false}, {"mapOpen", false}, {"screen", "Game"}, {"level", 12}, {"asked", true}}))
	    << "the tip's play button opens regular level 12";
	const Json shown = ShownAtLevelSix();
	EXPECT_EQ(seen["problems"], Json::array()) << seen["problems"].dump(1);

	// Relaunched, Home's quotes button opens the map: the progress and the paid gift were saved.
	Json again = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(1);
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		launch.Tap(home->quotesButton->gameObject());
		launch.Settle(2);
		return Json{{"passed", UserInfo::Instance().PassedQuoteLevelNum()},
		            {"looks", MapLooks()},
		            {"giftShot", Shoot(launch, folder / "quotes-map-after-gift.png")},
		            {"problems", Unexpected(launch)}};
	});
	EXPECT_EQ(again["passed"], 5) << again.dump();
	EXPECT_EQ(again["looks"], shown) << again["looks"].dump(1);
	EXPECT_TRUE(again["giftShot"].get<bool>());
	EXPECT_EQ(again["problems"], Json::array()) << again["problems"].dump(1);
}

// A regular level that opens another category of quotes announces it; Go brings Home with the map, where
// the new levels are playable.
TEST_F(QuotesMapPlayTest, ARegularLevelThatOpensMoreQuotesAnnouncesThemAndGoOpensTheMap) {
	// Regular level 60 ends in a multiple of 10 within the seventh category.
	const int announcing = 60;
	// With 59 levels passed, Home's play button starts level 60, the one whose completion is to be
	// announced.
	SeedProfile(announcing - 1);
	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		QuillTest::WallClockOnTheManualClock();
		launch.RunUntilHome();
		launch.Settle(1);
		std::shared_ptr<LevelData> data = GameController::Instance()->GetLevelDataByLevelNum(announcing);
		// The test depends on the level data: the category must be at least 3 and odd, which the
		// seventh is. If the data changes, the child returns the category it found instead of
		// waiting for a popup that would not come.
		if (!data || data->CategoryNumber < 3 || data->CategoryNumber % 2 == 0)
			return Json{{"error", "level 60 announces no quotes"}, {"category", data ? data->CategoryNumber : 0}};
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		launch.Tap(home->playButton->gameObject());
		launch.Settle(1.5);
		const int played = GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber();
		CompleteLikeTheView();
		auto* popups = Pelkan::PopupManager::Instance();
		const bool shown = WaitForPopup(launch, "UnlockQuotesLevelPopup", 10);
		launch.Settle(2);
		const bool shot = Shoot(launch, folder / "quotes-unlock-level.png");
		auto* unlock = static_cast<UnlockQuotesLevelPopup*>(popups->GetPopupById("UnlockQuotesLevelPopup"));
		launch.Tap(unlock->goButton);
		launch.Settle(2);
		QuotesLevelItemUI* six = SlotOf(6);
		// A missing slot gives null for "sixLocked", which differs from false, so the check below
		// cannot pass merely because level 6 was not found.
		return Json{{"announcing", announcing},
		            {"played", played},
		            {"shown", shown},
		            {"shot", shot},
		            {"screen", launch.CurrentScreen()},
		            {"mapOpen", popups->CheckPopupIsActive("QuotesLevelMapPopup")},
		            {"sixLocked", six ? Json(six->levelLockIcon->ActiveSelf()) : Json()},
		            {"problems", Unexpected(launch)}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["played"], seen["announcing"]);
	EXPECT_TRUE(seen["shown"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["shot"].get<bool>());
	EXPECT_EQ(seen["screen"], "Home");
	EXPECT_TRUE(seen["mapOpen"].get<bool>()) << "Go brings Home with the quotes map open";
	// The seed sets regular progress only, so the lock is gone because level 20 lies behind the
	// player, not because quote levels 1 to 5 were played.
	EXPECT_EQ(seen["sixLocked"], false) << "the regular mode opened the second category";
	EXPECT_EQ(seen["problems"], Json::array()) << seen["problems"].dump(1);
}

} // namespace
} // namespace Gridwell
