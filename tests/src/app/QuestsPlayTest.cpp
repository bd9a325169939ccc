/*
 * Plays quests end to end in the composed game: words swiped on the board, stages collected in the
 * popup, a daily quest run past its deadline. Every launch happens inside InChild, and what it
 * observed comes back as JSON that the parent then checks. Launches in one test share the
 * fixture's folder, so a later launch sees an earlier one's progress through what was saved there.
 * SeedProfile therefore has to run first, since it writes the profile that the plays start from.
 * The deadline play also moves the wall clock through a shared tick offset.
 */
#include "GridPlay.h"
#include "Launch.h"
#include "PlayKit.h"
#include "app/HomePage.h"
#include "core/controls/CountDownControl.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/EventId.h"
#include "core/framework/ObjPool.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "platform/base/WallClock.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "play/grid/GridHandler.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "progression/quests/QuestButton.h"
#include "progression/quests/QuestsItemUI.h"
#include "progression/quests/QuestsManager.h"
#include "progression/quests/QuestsPopup.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using Pelkan::Model::QuestEntity;
using QuillTest::CellsOf;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::ShownPopup;
using QuillTest::Swipe;
namespace fs = std::filesystem;

// A quest that is not in the list, or that has no stage detail, gives JSON null. Indexing that
// null in the parent yields null again, so a check such as value equals 1 fails with a readable
// message instead of crashing the launch.
Json QuestState(const std::string& id) {
	const auto* quest = QuestsManager::Find(id);
	if (!quest || !quest->StageDetail)
		return nullptr;
	return Json{{"value", quest->StageDetail->CurrentValue},
	            {"stage", quest->StageDetail->CurrentStage},
	            {"collected", quest->StageDetail->CollectIndex}};
}

// A snapshot of what quest rewards change here. The tests take it before and after a collect and
// compare the difference, so the profile's starting amounts do not matter.
Json Wallet() {
	UserInfo& user = UserInfo::Instance();
	return Json{{"coins", user.Coins()}, {"search", UserInfoEx::GetFreeToolTimes(user, "Search")}};
}

// The quests through the composed game, from a profile that passed level 40, tapped and swiped where the
// player would.
class QuestsPlayTest : public QuillTest::LaunchTest {
protected:
	QuestsPlayTest() : LaunchTest("quill-quests-play-") {}

	// A first launch that leaves a saved profile past the quests' start level.
	void SeedProfile(int passed = 40) {
		// The seeding launch ends with its own child, so the next launch has to load the profile
		// from the folder, as a returning player's would. The passed level is set inside this
		// launch, and the quest count of 0 shows that setting it does not issue quests by itself;
		// the next start does.
		Json seeded = InChild([&] {
			Launch launch(folder, QuillTest::WithoutTournamentOptions());
			launch.RunUntilHome();
			launch.Settle(1);
			auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
			// Read before SetPassedLevel below, while the profile is still a new player's. Read
			// later, it would no longer tell whether the button hides below the start level.
			const bool buttonShown = home->questButton->ActiveSelf();
			UserInfo::Instance().SetPassedLevel(passed);
			QuillTest::SkipHomeGuides();
			UserInfo::Instance().SetRemoveAds(true);
			// Today's chests are taken; their popup is not this play's.
			UserInfo::Instance().SetLastGetDailyRewardDate(Engine::DateTime::Today());
			// The save has to follow the setters above, as it is what carries them to the next
			// launch.
			Pelkan::SaveManager::Instance().Save();
			return Json{{"quests", UserInfo::Instance().Quests.size()}, {"buttonShown", buttonShown}};
		});
		// Checked before the other keys, because a child that died reports none of them.
		ASSERT_FALSE(seeded.contains("died")) << seeded.dump();
		EXPECT_FALSE(seeded["buttonShown"].get<bool>()) << "no quest button before the quests start";
		EXPECT_EQ(seeded["quests"], 0) << "below the start level no quest is issued";
	}

	// Opens the popup as a player does, through the home screen's button, and gives null when that
	// button is not active or the popup is not up one frame after the tap. Callers test the result
	// before using its rows.
	static QuestsPopup* OpenQuests(Launch& launch) {
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		if (!home || !home->questButton || !home->questButton->ActiveSelf())
			return nullptr;
		launch.Tap(home->questButton->gameObject());
		launch.Frame();
		return static_cast<QuestsPopup*>(ShownPopup("QuestsPopup"));
	}

	// Renders the next frame to a file, kept in $QUILL_SHOT_DIR when that is set.
	static bool Shoot(Launch& launch, const fs::path& file) {
		// The request is served by the frame that follows, so the copy and the written flag are
		// read after it. With QUILL_SHOT_DIR set, that directory must already exist: copy_file
		// does not create it and throws on failure.
		launch.App().RequestScreenshot(file.string());
		launch.Frame();
		if (const char* keep = std::getenv("QUILL_SHOT_DIR"))
			fs::copy_file(file, fs::path(keep) / file.filename(), fs::copy_options::overwrite_existing);
		return launch.App().LastScreenshotWritten();
	}
};

// Finds two four-letter words, then the five-letter one, and follows the star that the last word
// sends to the quest button. The daily quest counts five-letter words, so its value stays 0 until
// that last swipe and then becomes 1.
TEST_F(QuestsPlayTest, SwipedWordsAdvanceTheDailyQuestAndTheLastOneHoldsThePageForTheStar) {
	// Level 43 ends with its five-letter word (CART, LIMO, WAGON).
	SeedProfile(42);
	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		Json result;
		result["home"] = launch.RunUntilHome();
		launch.Settle(1.5);
		result["started"] = QuestsManager::Instance().HasStart();
		result["daily"] = QuestState("2");
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		result["homeButton"] = home->questButton->ActiveSelf();
		launch.Tap(home->playButton->gameObject());
		CrushGame* view = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"))->crushGame;
		// The quest button comes with the screen, before the board's entry.
		launch.Settle(0.5);
		result["gameButtonAtShow"] = view->questButton->ActiveInHierarchy();
		launch.Settle(2.5);
		result["offers"] = QuillTest::CloseLevelStartOffers(launch);
		result["screen"] = launch.CurrentScreen();
		// Holding the shared pointer keeps the level's data alive for the next lambda below, which
		// reads the word lists again after every swipe.
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		result["level"] = level ? level->CurrentLevelNumber() : 0;
		result["gameButton"] = view->questButton->ActiveInHierarchy();
		result["mapButton"] = view->mapButton->ActiveInHierarchy();
		// Returning early leaves the later keys out. The parent then reads them as null, and
		// get<bool>() on null throws, so the test fails rather than passing on half a play.
		if (!level)
			return result;
		// The board settles after each found word, so each swipe reads where the words lie now; the
		// five-letter words go last, so the level's last word advances the quest.
		result["words"] = Json::array();
		// Chooses a word that is not found yet and returns a copy, so the choice stays valid while
		// the swipe changes the save data. It is empty once every selectable word is found.
		auto next = [&]() -> std::optional<SelectableWord> {
			std::optional<SelectableWord> pick;
			for (const SelectableWord& word : level->levelSaveData->SelectableWords) {
				if (level->levelSaveData->foundLevelWords.count(word.word))
					continue;
				// A five-letter pick gives way to a word of another length, but never the other
				// way round. With WAGON, CART, LIMO in the list, WAGON is picked first, CART
				// replaces it, and LIMO changes nothing.
				if (!pick || (pick->word.size() == 5 && word.word.size() != 5))
					pick = word;
			}
			return pick;
		};
		const size_t total = level->levelData->Words.size();
		// Stops with one word left: for three words it runs at 0 and 1 found and ends at 2, as 2 +
		// 1 is not below 3. The limit of six tries ends the loop even when swipes are not
		// accepted.
		for (int tries = 0; tries < 6 && level->levelSaveData->foundLevelWords.size() + 1 < total; ++tries) {
			auto word = next();
			if (!word)
				break;
			result["words"].push_back(word->word);
			Swipe(launch, *view->gridHandler, CellsOf(*word));
			// The next pass reads cell positions from the save data, so the board needs this time
			// to come to rest first.
			launch.Settle(1.5);
		}
		// Taken after the four-letter words, to show that they do not count for the quest.
		result["beforeLast"] = QuestState("2");
		result["found"] = level->levelSaveData->foundLevelWords.size();
		auto last = next();
		if (!last)
			return result;
		result["words"].push_back(last->word);
		Swipe(launch, *view->gridHandler, CellsOf(*last));
		// Read straight after the swipe, ahead of the waits below, so it shows that the word
		// itself marked the progress and not the star's landing.
		result["progressChanged"] = QuestsManager::Instance().QuestProgressChanged;
		// The word's star sets off for the quest button 0.6 s after the word and lands 0.4 s later.
		auto flying = [&] {
			int used = 0;
			if (view->questStarPool)
				for (const auto& marker : view->questStarPool->poolObjects)
					used += marker && !marker->isInPool;
			return used;
		};
		// The samples fall on both sides of each moment: 0.4 s is before the start at 0.6 s, 0.8 s
		// is in flight, and 1.5 s is after the landing at 1.0 s. The last one is also still short
		// of the page's 1.7 s wait, while the sample at 2.5 s is past it. Changing one wait shifts
		// every later sample.
		launch.Settle(0.4);
		result["starAt0_4"] = flying();
		launch.Settle(0.4);
		result["starAt0_8"] = flying();
		result["starShot"] = Shoot(launch, folder / "quest-star-flight.png");
		launch.Settle(0.7);
		result["starAt1_5"] = flying();
		result["buttonScale"] = view->questButton->GetTransform()->LocalScale().x;
		result["screenAt1_5"] = launch.CurrentScreen();
		launch.Settle(1);
		result["screenAt2_5"] = launch.CurrentScreen();
		result["after"] = QuestState("2");
		// A chest day, as the daily chests count it; the chests save with their claim.
		QuestsManager::Instance().AddProgress(Pelkan::TriggerId::Login(), 1, nullptr);
		Pelkan::SaveManager::Instance().Save();
		result["login"] = QuestState("1");
		// The finished-quest banner has no opener; its id opens it, and it closes by itself.
		Pelkan::PopupManager::Instance()->Show("QuestsFinishMessagePopup", Engine::MakeArgs(QuestsManager::Find("1")));
		result["bannerShown"] = ShownPopup("QuestsFinishMessagePopup") != nullptr;
		// Long enough for the banner to leave without a tap; the check below fails if it is still
		// up.
		launch.Settle(3.5);
		result["bannerClosed"] = ShownPopup("QuestsFinishMessagePopup") == nullptr;
		result["problems"] = QuillTest::UnexpectedProblems(launch.Problems());
		return result;
	});
	// A dead child has no results to compare, so the test stops here and prints what it did
	// report.
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["bannerShown"].get<bool>());
	EXPECT_TRUE(seen["bannerClosed"].get<bool>());
	EXPECT_TRUE(seen["started"].get<bool>()) << seen.dump();
	EXPECT_EQ(seen["daily"]["value"], 0);
	EXPECT_TRUE(seen["homeButton"].get<bool>());
	EXPECT_EQ(seen["screen"], "Game");
	EXPECT_EQ(seen["level"], 43);
	EXPECT_EQ(seen["offers"], Json::array({"GiftPackagePopup"}));
	EXPECT_TRUE(seen["gameButton"].get<bool>()) << "the daily quest shows on the game screen";
	EXPECT_TRUE(seen["gameButtonAtShow"].get<bool>()) << "the quest button shows with the game screen";
	EXPECT_FALSE(seen["mapButton"].get<bool>()) << "the map gives way to the quest button";
	EXPECT_EQ(seen["beforeLast"]["value"], 0) << seen.dump();
	EXPECT_EQ(seen["after"]["value"], 1) << seen.dump();
	EXPECT_TRUE(seen["progressChanged"].get<bool>());
	EXPECT_EQ(seen["starAt0_4"], 0);
	EXPECT_EQ(seen["starAt0_8"], 1) << "the star is on its way";
	EXPECT_TRUE(seen["starShot"].get<bool>());
	EXPECT_EQ(seen["starAt1_5"], 0) << "landed and back in its pool";
	EXPECT_FLOAT_EQ(seen["buttonScale"].get<float>(), 1.0f) << "the button's punch is over";
	EXPECT_EQ(seen["screenAt1_5"], "Game") << "the page waits 1.7 s, not 1.1 s";
	EXPECT_EQ(seen["screenAt2_5"], "LevelCompletePage");
	EXPECT_EQ(seen["login"]["stage"], 1);
	EXPECT_EQ(seen["problems"], Json::array()) << seen.dump();
}

// Runs three launches over the seeded profile. The first collects a login stage and the daily
// quest, the second is killed during the next login collect, and the third looks at what reached
// the disk.
TEST_F(QuestsPlayTest, TheQuestsPopupPaysALoginStageOnceEvenWhenKilledRightAfterItsSave) {
	SeedProfile();
	const fs::path shot = folder / "quests-popup.png";
	Json first = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(1.5);
		// A chest day, as the daily chests count it; the chests save with their claim.
		QuestsManager::Instance().AddProgress(Pelkan::TriggerId::Login(), 1, nullptr);
		// And the day's twelve five-letter words.
		QuestsManager::Instance().AddProgress(Pelkan::TriggerId::WordLengthWithFive(), 12, nullptr);
		Pelkan::SaveManager::Instance().Save();
		Json result;
		// Taken after the progress was added and before the popup opens, so the later difference
		// holds just what the collect paid.
		result["before"] = Wallet();
		QuestsPopup* popup = OpenQuests(launch);
		result["opened"] = popup != nullptr;
		if (!popup)
			return result;
		launch.Frame();
		// Read two frames after the tap, one in OpenQuests and one here, before the popup has
		// settled. The second opening is sampled at the same point, which makes the two mask
		// values comparable.
		result["maskAtFirstOpening"] = popup->MaskShown();
		launch.Settle(1);
		result["rows"] = popup->Items().size();
		result["shot"] = Shoot(launch, shot);
		// Items().at would throw for an absent id, so count goes first and a null row ends the
		// play below.
		QuestsItemUI* login = popup->Items().count("1") ? popup->Items().at("1") : nullptr;
		result["collectShown"] = login && login->collectButton->ActiveInHierarchy();
		if (!login)
			return result;
		launch.Tap(login->collectButton);
		// No wait comes between the tap and this reading, so a reward paid later, by the bundle
		// popup, would not show up here. The reading after four seconds then proves that the popup
		// adds nothing.
		result["paidAtOnce"] = Wallet();
		result["login"] = QuestState("1");
		result["bundleShown"] = ShownPopup("CollectRewardPopup") != nullptr;
		launch.Settle(4);
		// Keeps the last event with this remark. Without a match the key stays null and the check
		// of its sub field fails.
		for (const auto& event : launch.Events())
			if (event["remark"] == "完成任务[Login-1]")
				result["event"] = event;
		result["after"] = Wallet();
		result["rowCollect"] = login->collectButton->ActiveInHierarchy();
		// The daily quest's only stage: collected, the quest ends and its row goes.
		QuestsItemUI* daily = popup->Items().count("2") ? popup->Items().at("2") : nullptr;
		if (daily) {
			launch.Tap(daily->collectButton);
			// The row object is still read after its quest has left the list; it is hidden at this
			// point.
			result["dailyRowShown"] = daily->gameObject()->ActiveInHierarchy();
			result["dailyLeft"] = QuestsManager::Find("2") == nullptr;
			launch.Settle(4);
		}
		result["afterDaily"] = Wallet();
		popup->Hide(false, {});
		launch.Settle(1);
		popup = OpenQuests(launch);
		launch.Frame();
		result["maskAtSecondOpening"] = popup && popup->MaskShown();
		launch.Settle(1);
		result["rowsAtSecondOpening"] = popup ? popup->Items().size() : 0;
		result["problems"] = Json::array();
		// Offline, the collection warns that it cannot patch the cloud record; that is this play's setting.
		for (const std::string& line : QuillTest::UnexpectedProblems(launch.Problems()))
			if (line.find("没有完成数据检查") == std::string::npos)
				result["problems"].push_back(line);
		return result;
	});
	ASSERT_FALSE(first.contains("died")) << first.dump();
	EXPECT_TRUE(first["opened"].get<bool>()) << first.dump();
	EXPECT_TRUE(first["maskAtFirstOpening"].get<bool>());
	EXPECT_EQ(first["rows"], 2);
	EXPECT_TRUE(first["shot"].get<bool>());
	EXPECT_TRUE(first["collectShown"].get<bool>());
	// Stage one pays 50 coins and one Search, the same bundle the event's third field lists. The
	// daily quest adds 10 coins later, so the first launch ends 60 coins up.
	EXPECT_EQ(first["paidAtOnce"]["coins"].get<int>() - first["before"]["coins"].get<int>(), 50)
	    << "credited with the collect, before the bundle shows";
	EXPECT_EQ(first["paidAtOnce"]["search"].get<int>() - first["before"]["search"].get<int>(), 1);
	EXPECT_EQ(first["login"]["collected"], 1);
	EXPECT_TRUE(first["bundleShown"].get<bool>());
	EXPECT_EQ(first["event"]["sub"], "Quest") << first.dump();
	EXPECT_EQ(first["event"]["third"], "Coin:50,Search:1");
	EXPECT_EQ(first["after"], first["paidAtOnce"]) << "the collection popup shows the paid bundle, pays nothing more";
	EXPECT_FALSE(first["rowCollect"].get<bool>());
	EXPECT_FALSE(first["dailyRowShown"].get<bool>());
	EXPECT_TRUE(first["dailyLeft"].get<bool>());
	EXPECT_EQ(first["afterDaily"]["coins"].get<int>() - first["after"]["coins"].get<int>(), 10);
	EXPECT_FALSE(first["maskAtSecondOpening"].get<bool>()) << "a second opening only refreshes its rows";
	EXPECT_EQ(first["rowsAtSecondOpening"], 1);
	EXPECT_EQ(first["problems"], Json::array()) << first.dump();

	// Two more chest days complete the next stage; the launch dies right after its credit's save.
	Json killed = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(1.5);
		QuestsManager::Instance().AddProgress(Pelkan::TriggerId::Login(), 2, nullptr);
		Pelkan::SaveManager::Instance().Save();
		QuestsPopup* popup = OpenQuests(launch);
		launch.Settle(1);
		if (popup && popup->Items().count("1")) {
			launch.Tap(popup->Items().at("1")->collectButton);
			// The bundle popup appears after the credit, so reaching it marks the moment to die.
			// SIGKILL cannot be caught, so no destructor or later save runs, and what survives is
			// what the collect had already written. If the popup is not up, the child returns
			// normally and the died check below fails.
			if (ShownPopup("CollectRewardPopup"))
				std::raise(SIGKILL);
		}
		return Json{{"reached", false}};
	});
	EXPECT_TRUE(killed.contains("died")) << killed.dump();
	Json again = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(1.5);
		// Wallet and quest are read before the popup is opened, so they come from the save and not
		// from anything this launch does.
		Json result{{"wallet", Wallet()}, {"login", QuestState("1")}};
		QuestsPopup* popup = OpenQuests(launch);
		launch.Settle(1);
		result["collectShown"] =
		    popup && popup->Items().count("1") && popup->Items().at("1")->collectButton->ActiveInHierarchy();
		return result;
	});
	ASSERT_FALSE(again.contains("died")) << again.dump();
	// The collected index and the coins must have been saved together. An index of 2 without the
	// 50 coins would lose the reward, and the coins with an index of 1 would let the player
	// collect them again.
	EXPECT_EQ(again["login"]["collected"], 2) << again.dump();
	EXPECT_EQ(again["wallet"]["coins"].get<int>() - first["afterDaily"]["coins"].get<int>(), 50) << "paid exactly once";
	EXPECT_EQ(again["wallet"]["search"].get<int>() - first["afterDaily"]["search"].get<int>(), 1);
	EXPECT_FALSE(again["collectShown"].get<bool>()) << "nothing is left to collect";
}

// How far the launch's wall clock stands ahead of its manual clock, in ticks.
std::atomic<int64_t> wallClockJump{0};

// The wall clock, and so the timed tasks' end check, follows the manual clock plus a jump the play sets.
Launch::Options JumpingWallClock() {
	Launch::Options options = QuillTest::WithoutTournamentOptions();
	// This assignment replaces any callback the base options carried, so WithoutTournament is
	// called again inside it.
	options.beforeCompose = [] {
		QuillTest::WithoutTournament();
		// Taken before the source is replaced, so it rests on the clock in force until then. If
		// that clock says 12:00:00 when the manual clock stands at 5 s, the origin is 11:59:55,
		// and at 8 s the new source gives 12:00:03 plus the jump. The lambda copies the origin
		// because it outlives this callback.
		const Engine::DateTime origin = Engine::DateTime::UtcNow().AddSeconds(-Engine::Time::realtimeSinceStartup());
		Engine::WallClock::SetSource([origin] {
			return Engine::DateTime(origin.AddSeconds(Engine::Time::realtimeSinceStartup()).Ticks() +
			                            wallClockJump.load(),
			                        Engine::DateTimeKind::Utc);
		});
	};
	return options;
}

// A null countdown counts as not shown, so the earlier check that expects true also proves that
// the control exists.
bool CountdownShown(Pelkan::CountDownControl* countdown) {
	return countdown && countdown->gameObject()->ActiveInHierarchy();
}

// The daily quest's deadline is a timed task: its countdowns run out at the deadline, the open quest leaves
// the list and the open popup, and a start 48 hours after it was issued brings the next one in the rotation.
TEST_F(QuestsPlayTest, ADailyQuestsDeadlineClosesItAndALaterStartIssuesTheNextOne) {
	SeedProfile();
	Json ran = InChild([&] {
		Launch launch(folder, JumpingWallClock());
		launch.RunUntilHome();
		launch.Settle(1.5);
		const QuestEntity* daily = QuestsManager::Find("2");
		if (!daily || !daily->EndTime)
			return Json{{"daily", false}};
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		auto* button = static_cast<QuestButton*>(home->questButton);
		QuestsPopup* popup = OpenQuests(launch);
		launch.Settle(1);
		// Fetched while the quest is open, because after the deadline the popup's items no longer
		// hold it and its visibility could not be asked for.
		QuestsItemUI* row = popup && popup->Items().count("2") ? popup->Items().at("2") : nullptr;
		if (!row)
			return Json{{"row", false}};
		// Just before the deadline, then past it.
		wallClockJump +=
		    (*daily->EndTime - Engine::DateTime::UtcNow()).Ticks() - Engine::TimeSpan::FromSeconds(1.5).Ticks();
		launch.Settle(0.6);
		Json result{{"before",
		             {{"open", QuestsManager::Find("2") != nullptr},
		              {"buttonCountdown", CountdownShown(button->countDownControl)},
		              {"rowCountdown", CountdownShown(row->countDownControl)}}}};
		launch.Settle(2);
		// The open popup is not closed or refreshed by the test, so the row has to disappear
		// through the deadline alone.
		result["after"] = {{"open", QuestsManager::Find("2") != nullptr},
		                   {"quests", QuestsManager::Instance().GetQuests().size()},
		                   {"buttonCountdown", CountdownShown(button->countDownControl)},
		                   {"rowShown", row->gameObject()->ActiveInHierarchy()},
		                   {"rowKept", popup->Items().count("2") > 0},
		                   {"logged", launch.Logged("任务LengthFive过期,剩余任务数:1")}};
		result["problems"] = Json::array();
		for (const std::string& line : QuillTest::UnexpectedProblems(launch.Problems()))
			result["problems"].push_back(line);
		return result;
	});
	ASSERT_FALSE(ran.contains("died")) << ran.dump();
	// The extra parentheses keep the commas inside the braces from splitting the macro's
	// arguments.
	EXPECT_EQ(ran["before"], (Json{{"open", true}, {"buttonCountdown", true}, {"rowCountdown", true}})) << ran.dump();
	EXPECT_EQ(ran["after"], (Json{{"open", false},
	                              {"quests", 1},
	                              {"buttonCountdown", false},
	                              {"rowShown", false},
	                              {"rowKept", false},
	                              {"logged", true}}));
	EXPECT_EQ(ran["problems"], Json::array());

	Json later = InChild([&] {
		// Set before the launch is built, so the game already loads its profile two days ahead. It
		// is assigned, not added, as this child starts with a jump of zero.
		wallClockJump = Engine::TimeSpan::FromHours(48).Ticks();
		Launch launch(folder, JumpingWallClock());
		launch.RunUntilHome();
		launch.Settle(1);
		Json ids = Json::array();
		for (const QuestEntity& quest : UserInfo::Instance().Quests)
			ids.push_back(quest.Id);
		return Json{{"ids", ids}};
	});
	ASSERT_FALSE(later.contains("died")) << later.dump();
	// Quest 1 stays, and quest 3 takes the place of the expired quest 2. Two plain strings in
	// braces make a JSON array, so the order is compared as well.
	EXPECT_EQ(later["ids"], (Json{"1", "3"}));
}

} // namespace
} // namespace Gridwell
