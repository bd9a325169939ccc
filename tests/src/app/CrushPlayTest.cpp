/*
 * Plays level 2 from Home with real taps and swipes, to its end or only halfway, and checks what
 * the player sees, pays and gets back after a relaunch. A first launch seeds the profile and
 * pauses to save it; later launches on the same folder start from that save. The tests put a known
 * board into the level before pressing play, so the swipes can name fixed cells. State goes from
 * one launch to the next only through the folder, while the JSON each run returns is compared
 * afterwards.
 */
#include "GridPlay.h"
#include "Launch.h"
#include "PlayKit.h"
#include "ScriptedBoardScheduler.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/controls/RadisProgressBar.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "data/levels/GameDataHelper.h"
#include "economy/gifts/DailyRewardButton.h"
#include "economy/gifts/DailyRewardPopup.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "economy/rewards/CoinController.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/board/BoardCreator.h"
#include "play/board/BoardData.h"
#include "play/grid/GridHandler.h"
#include "play/guide/GuidUI.h"
#include "play/guide/GuidWidget.h"
#include "play/sources/ActiveLevel.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "play/view/CrushGame.h"
#include "play/view/GameComboControl.h"
#include "play/view/GamePage.h"
#include "play/words/WordListHandler.h"
#include "progression/complete/LevelCompletePage.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::CellsOf;
using QuillTest::CompletePage;
using QuillTest::Home;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::Shoot;
using QuillTest::Swipe;
using QuillTest::TapCentre;
using QuillTest::View;

class CrushPlayTest : public QuillTest::LaunchTest {
protected:
	CrushPlayTest() : LaunchTest("quill-crushplay-") {}

	// Level 1 passed, one free use of each tool, coins for one paid use of each, no ads.
	void SeedProfile() { SeedProfile(folder); }
	// Takes the folder as an argument so that one test can seed several separate profiles.
	void SeedProfile(const std::filesystem::path& data) {
		Json seeded = InChild([&] {
			Launch launch(data);
			launch.RunUntilHome();
			UserInfo& user = UserInfo::Instance();
			user.SetPassedLevel(1);
			QuillTest::SkipDailyChests();
			user.SetRemoveAds(true);
			// One paid use of each tool costs 50 + 75 + 100 = 225, so 300 coins cover them and
			// leave 75.
			user.SetCoins(300);
			for (const char* tool : {"Shuffle", "LettersHint", "Search"})
				user.FreeToolsTimes()[tool] = 1;
			// Pausing saves the profile; the launches that follow read it from the folder.
			launch.Pause();
			return Json{{"passed", user.PassedLevel()}};
		});
		ASSERT_EQ(seeded["passed"], 1) << seeded.dump();
	}
};

std::shared_ptr<QuillTest::ScriptedBoardScheduler> scheduler;

// Board generation that a test can hold: an attempt it stalls ends by its time-out.
Launch::Options HeldBoards() {
	Launch::Options options;
	options.beforeCompose = [] {
		// Nothing is stalled at first; a test holds an attempt later by raising the mark with
		// StallUpTo.
		scheduler = std::make_shared<QuillTest::ScriptedBoardScheduler>(0);
		BoardCreator::SetScheduler(scheduler);
	};
	return options;
}

// Rows written top first, as the board is seen.
std::shared_ptr<BoardData> Board(const std::vector<std::string>& topFirst) {
	// Needs at least one row, and rows of equal length, because the column count is taken from the
	// first.
	auto board = std::make_shared<BoardData>();
	board->rows = static_cast<int>(topFirst.size());
	board->cols = static_cast<int>(topFirst.front().size());
	// Row 0 of the board is the bottom one, so the rows are added from the last to the first. For
	// the seeded board below, row 0 is NOSE, row 1 is DAEH, row 2 is HAND and row 3 is SEAT.
	for (auto row = topFirst.rbegin(); row != topFirst.rend(); ++row)
		board->board.emplace_back(row->begin(), row->end());
	return board;
}

// Level 2 (HAND, HEAD, NOSE) with HEAD lying right to left and the library word SEAT on top.
std::shared_ptr<BoardData> SeededBoard() {
	return Board({"SEAT", "HAND", "DAEH", "NOSE"});
}

// Level 2 made current with the seeded board, as a saved board would come back.
void SeedLevelTwo() {
	auto& source = CrushGameNormalHandler::Instance();
	// With level 1 passed the next level is 2, so this needs a seeded profile and a launch that
	// has reached Home. The board must be in the save data before BeforePlay, and the call must
	// come before the play button is tapped.
	std::shared_ptr<ActiveLevel> level = source.GetActiveLevel(source.GetNextLevel());
	level->levelSaveData->boardData = SeededBoard();
	source.BeforePlay(level);
}

// Both ends are included, and from may lie right of to: Row(1, 3, 0) gives columns 3, 2, 1, 0,
// which reads DAEH as HEAD. Equal ends give a single cell.
std::vector<CellPos> Row(int row, int from, int to) {
	std::vector<CellPos> cells;
	for (int col = from; from <= to ? col <= to : col >= to; col += from <= to ? 1 : -1)
		cells.push_back({row, col});
	return cells;
}

// Reduces each event of category 12 to its sub, its third field and the coins, for example
// "Shuffle", "Coin", "50". The coins are text, and the order of use is kept.
Json ToolUses(const Launch& launch) {
	Json uses = Json::array();
	for (const Json& event : launch.Events())
		if (event["category"] == 12)
			uses.push_back({event["sub"], event["third"], event["parameters"]["Coin"]});
	return uses;
}

// Error lines of a run but the one of the shuffle failed on purpose; the daily reward popup Home asks for is
// not built yet.
Json Errors(const Launch& launch) {
	Json errors = Json::array();
	// The shuffle's line has to match as a whole, so the same failure at another level still
	// counts as an error.
	for (const std::string& line : launch.Lines())
		if (line.find("[ERROR]") != std::string::npos && line.find("DailyRewardPopup") == std::string::npos &&
		    line != "[ERROR][CrushGame] 刷新关卡[2]布局失败")
			errors.push_back(line);
	return errors;
}

// Reads the label rather than the profile, so that a counter lagging behind the real coins shows
// up. It is empty when there is no controller or label.
std::string CoinText() {
	CoinController* coins = CoinController::Instance();
	return coins && coins->coinsText ? coins->coinsText->text() : "";
}

// Copies the state into plain JSON that outlives the launch and can be compared with that of
// another one. The board goes in as its serialized text, or as an empty text when there is none.
Json LevelState(const LevelSaveData& state) {
	return Json{{"found", state.foundLevelWords},
	            {"bonus", state.foundExtraWords},
	            {"letterHints", state.letterHints},
	            {"tileHints", state.tileHints},
	            {"board", state.boardData ? state.boardData->Serialize() : ""}};
}

// Does nothing but wait when the tip is not up. While it is up, its mask lies over the board, so
// it has to be closed before the next swipe.
void DismissBonusTip(Launch& launch) {
	GuidWidget* tip = GuidUI::Instance()->extrawordGuid;
	if (tip && tip->gameObject()->ActiveInHierarchy())
		TapCentre(launch, tip->button->gameObject());
	launch.Settle(0.3);
}

// Home's play button, then time for the board to drop in and the tools to fade in.
CrushGame* PlayFromHome(Launch& launch) {
	// Home must already be showing: the callers reach it themselves, because the level is seeded
	// between the arrival at Home and this tap.
	TapCentre(launch, Home()->playButton->gameObject());
	launch.Settle(3.5);
	return View();
}

TEST_F(CrushPlayTest, LevelTwoIsSwipedToItsEndWithEveryToolAndContinuesToLevelThree) {
	SeedProfile();
	Json seen = InChild([&] {
		QuillTest::WallClockOnTheManualClock();
		Launch launch(folder, HeldBoards());
		launch.RunUntilHome();
		launch.Settle(1.5);
		SeedLevelTwo();
		CrushGame* view = PlayFromHome(launch);
		GridHandler& grid = *view->gridHandler;
		// Held for the whole run, because state refers into it and its hint is read after the
		// level's end, when the view moves on to level 3.
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		LevelSaveData& state = *level->levelSaveData;
		UserInfo& user = UserInfo::Instance();
		Json result{{"level", level->CurrentLevelNumber()},
		            {"dictionaryHasSeat", GameDataHelper::Instance().Words().count("SEAT") > 0},
		            {"toolsShown",
		             {view->shuffleButton->ActiveInHierarchy(), view->lettersHintButton->ActiveInHierarchy(),
		              view->searchButton->ActiveInHierarchy()}}};
		// Both handlers write into this one list, so it shows the order in which the two kinds of
		// event arrived.
		Json order = Json::array();
		int lastCombo = 0;
		Pelkan::EventManager::Instance().RegisterEventHandler(
		    Pelkan::EventId::ShowComboEffects(),
		    Engine::Delegate<const Engine::Args&>(std::function<void(const Engine::Args&)>(
		        [&lastCombo](const Engine::Args& data) { lastCombo = *Engine::ArgAt<int>(data, 0); })));
		for (const char* id : {"FoundLevelWord", "LevelCompelted"})
			Pelkan::EventManager::Instance().RegisterEventHandler(
			    id, Engine::Delegate<const Engine::Args&>(std::function<void(const Engine::Args&)>(
			            [&order, id](const Engine::Args&) { order.push_back(id); })));

		// A bonus word, then a wrong one, then the level word lying right to left, swiped leftward.
		const int score = user.GameScore();
		Swipe(launch, grid, Row(3, 0, 3));
		launch.Settle(0.5);
		result["bonus"] = {state.foundExtraWords.count("SEAT") > 0, user.GameScore() - score};
		// The first bonus word ever brings its tip over a mask; its button closes it.
		DismissBonusTip(launch);
		// The two cells read N and D, which is no word, so the count of errors in a row goes to 1.
		// Finding HEAD next must bring it back to 0.
		Swipe(launch, grid, {{0, 0}, {1, 0}});
		launch.Settle(0.5);
		result["errors"] = view->MaxContinueErrorTimes();
		Swipe(launch, grid, Row(1, 3, 0));
		launch.Settle(1.5);
		result["reversedFound"] = state.foundLevelWords.count("HEAD") > 0;
		result["errorsAfterFound"] = view->MaxContinueErrorTimes();

		// Shuffles: the free use, then coins.
		const std::string before = state.boardData->Serialize();
		TapCentre(launch, view->shuffleButton);
		launch.Settle(2.5);
		result["shuffle1"] = {user.Coins(), UserInfoEx::GetFreeToolTimes(user, "Shuffle"),
		                      state.boardData->Serialize() != before};
		// Two words may land as they lay: such a shuffle is free and is pressed again.
		for (int guard = 0; guard < 6 && user.Coins() == 300; ++guard) {
			// The loop ends as soon as a shuffle is charged and the coins fall from 300 to 250.
			// Six presses are the bound if none is.
			TapCentre(launch, view->shuffleButton);
			launch.Settle(2.0);
		}
		result["shuffle2"] = {user.Coins(), UserInfoEx::GetFreeToolTimes(user, "Shuffle"), CoinText()};

		// A third one held in generation: search and letters hint refuse meanwhile; its failure charges nothing.
		scheduler->StallUpTo(scheduler->Attempts() + 1);
		// There is no settling between these three taps, since the held attempt must still be
		// running when search and letters hint are pressed.
		TapCentre(launch, view->shuffleButton);
		TapCentre(launch, view->searchButton);
		TapCentre(launch, view->lettersHintButton);
		result["busyRefused"] = {launch.Logged("当前正忙"), state.tileHints.size(), state.letterHints.size(),
		                         view->_CreateBoardIsBusy};
		// Long enough for the held attempt to run out. The coins must still be 250, and the busy
		// flag must be down or the hints below would be refused.
		launch.Settle(2.0);
		result["shuffle3"] = {user.Coins(), view->_CreateBoardIsBusy, launch.Logged("RenewGridLayoutFailedByTool")};

		// Letters hint and search, each free, then by coins; the counter drops at once.
		TapCentre(launch, view->lettersHintButton);
		TapCentre(launch, view->lettersHintButton);
		// The first tap takes the free use, the second 75 coins: 250 becomes 175. Both go to the
		// same word, so letterHints has one entry. Label and coins are read without waiting, to
		// show that the counter follows at once.
		result["lettersHint"] = {user.Coins(), UserInfoEx::GetFreeToolTimes(user, "LettersHint"), CoinText(),
		                         state.letterHints};
		launch.Settle(0.5);
		TapCentre(launch, view->searchButton);
		TapCentre(launch, view->searchButton);
		// Again a free use and then a paid one, 100 coins this time, which leaves 75.
		result["search"] = {user.Coins(), UserInfoEx::GetFreeToolTimes(user, "Search"), CoinText(), state.tileHints};
		// Each tool counts its free and its paid use. The shuffles that moved nothing and the one
		// that failed are not counted, so shuffle also stands at 2.
		result["counters"] = {user.OtherInfo.value("UseShuffleToolTimes", 0),
		                      user.OtherInfo.value("UseLettersHintTimes", 0),
		                      user.OtherInfo.value("UseSearchToolTimes", 0)};
		launch.Settle(1.0);

		// The rest, by the cells the state names; a board left with no whole word shuffles itself.
		for (int guard = 0; guard < 10 && !level->IsCompleted(); ++guard) {
			// Waiting for the board to shuffle itself uses up one of the ten turns, so a board
			// that stays without a word cannot hang the test.
			if (state.SelectableWords.empty()) {
				launch.Settle(1.5);
				continue;
			}
			// The cells are read afresh on each turn, because a found word or a shuffle can move
			// the letters.
			Swipe(launch, grid, CellsOf(state.SelectableWords.front()));
			// No waiting after the last word: the time to the complete page is measured from here
			// on.
			if (!level->IsCompleted())
				launch.Settle(1.2);
		}
		result["passed"] = user.PassedLevel();
		// The screen's combo badge followed the words: the level's ring full, the last combo's count.
		Engine::GameObject* comboObject = view->gameObject()->Find("GameComboControl");
		// The entry is written only when the badge exists, so its absence is reported by the
		// contains check and not as wrong numbers.
		if (auto* combo = comboObject ? comboObject->GetComponent<GameComboControl>() : nullptr)
			result["comboControl"] = {combo->radisProgressBar->CurrentProgressValue(), combo->_ComboNum,
			                          combo->comboNumText->text()};
		result["lastCombo"] = lastCombo;
		for (const Json& event : launch.Events())
			if (event["category"] == 5)
				result["endPlay"] = event["parameters"];
		result["tools"] = ToolUses(launch);
		// The page comes 1.1 s after "LevelCompelted".
		for (int frame = 0; frame < 60 && order.back() != "LevelCompelted"; ++frame)
			launch.Frame();
		result["order"] = order;
		// The event was caught to the frame, so 1.0 s after it the game must still show, and 1.2 s
		// after it the page must be there. The two readings enclose the delay of 1.1 s.
		launch.Settle(1.0);
		result["screenBeforePage"] = launch.CurrentScreen();
		launch.Settle(0.2);
		result["screen"] = launch.CurrentScreen();
		// The page's copies are found by position, the hint as child 1 and the word list as child
		// 2, so a change of their order breaks these lookups. The counts are checked before each
		// child is fetched.
		Engine::GameObject* copies = CompletePage()->wordsContainer;
		auto* list = copies->ChildCount() > 2 ? copies->GetChild(2)->GetComponent<WordListHandler>() : nullptr;
		result["copiedWords"] = list ? list->wordListDic.size() : 0;
		result["copiedHint"] = copies->ChildCount() > 1 && copies->GetChild(1)->GetComponent<Engine::Text>() &&
		                       copies->GetChild(1)->GetComponent<Engine::Text>()->text() == level->levelData->Hint;
		launch.Settle(1.5);
		result["pageShot"] = Shoot(launch, folder / "crush-level-complete.png");

		// Next opens level 3 once it takes presses; back from it, Home offers level 3.
		EdgeLightButton* next = CompletePage()->playNextButton;
		// The button may be visible before it takes presses, so both are awaited, for at most 600
		// frames.
		for (int frame = 0; frame < 600 && !(next->ActiveSelf() && next->Interactable()); ++frame)
			launch.Frame();
		TapCentre(launch, next->gameObject());
		launch.Settle(2.0);
		// The same view serves the next level, so its current level must now be 3.
		result["next"] = {launch.CurrentScreen(), view->CurrentLevel()->CurrentLevelNumber()};
		// Level 3's first play teaches the shuffle over a mask: the player taps its tip, which uses the tool.
		if (GuidWidget* tip = GuidUI::Instance()->shuffleToolGuid; tip && tip->gameObject()->ActiveInHierarchy()) {
			TapCentre(launch, tip->button->gameObject());
			launch.Settle(1.5);
		}
		TapCentre(launch, view->backButton);
		launch.Settle(1.0);
		result["home"] = {launch.CurrentScreen(), Home()->playButton->Text()};
		result["errorLines"] = Errors(launch);
		launch.Pause();
		return result;
	});
	// Nothing is seeded here: the button's text and the passed level can come only from what the
	// run above saved.
	Json relaunched = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1.0);
		return Json{{"play", Home()->playButton->Text()}, {"passed", UserInfo::Instance().PassedLevel()}};
	});
	// Checked first, because a run that died lacks the keys read below.
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["level"], 2);
	EXPECT_TRUE(seen["dictionaryHasSeat"]);
	EXPECT_EQ(seen["toolsShown"], Json({true, true, true})) << "one free use shows each button";
	EXPECT_EQ(seen["bonus"], Json({true, 1}));
	EXPECT_EQ(seen["errors"], 1);
	EXPECT_TRUE(seen["reversedFound"]);
	EXPECT_EQ(seen["errorsAfterFound"], 0);
	EXPECT_EQ(seen["shuffle1"], Json({300, 0, true}));
	EXPECT_EQ(seen["busyRefused"], Json({true, 0, 0, true}));
	EXPECT_EQ(seen["shuffle3"], Json({250, false, true}));
	EXPECT_EQ(seen["shuffle2"], Json({250, 0, "250"}));
	EXPECT_EQ(seen["lettersHint"][0], 175);
	EXPECT_EQ(seen["lettersHint"][1], 0);
	EXPECT_EQ(seen["lettersHint"][2], "175");
	EXPECT_EQ(seen["lettersHint"][3].size(), 1u) << "the first word is finished before the next";
	EXPECT_EQ(seen["search"][0], 75);
	EXPECT_EQ(seen["search"][1], 0);
	EXPECT_EQ(seen["search"][2], "75");
	EXPECT_EQ(seen["counters"], Json({2, 2, 2}));
	EXPECT_EQ(seen["tools"], Json({{"Shuffle", "Free", "0"},
	                               {"Shuffle", "Coin", "50"},
	                               {"LettersHint", "Free", "0"},
	                               {"LettersHint", "Coin", "75"},
	                               {"Search", "Free", "0"},
	                               {"Search", "Coin", "100"}}));
	// The next line reads the entry before the last, so there must be two.
	ASSERT_GE(seen["order"].size(), 2u) << seen.dump();
	EXPECT_EQ(seen["order"][seen["order"].size() - 2], "FoundLevelWord");
	EXPECT_EQ(seen["order"].back(), "LevelCompelted");
	EXPECT_EQ(seen["passed"], 2);
	ASSERT_TRUE(seen.contains("comboControl")) << "the game screen carries the combo badge";
	EXPECT_GE(seen["lastCombo"].get<int>(), 2) << "the level's words were swiped one after the other";
	EXPECT_EQ(seen["comboControl"], Json::array({1.0, seen["lastCombo"],
	                                              "X" + std::to_string(seen["lastCombo"].get<int>())}));
	EXPECT_EQ(seen["endPlay"]["Level"], "2");
	EXPECT_EQ(seen["endPlay"]["IsFirstPllay"], "True");
	EXPECT_EQ(seen["endPlay"]["BounsWordsCount"], "1");
	EXPECT_EQ(seen["screenBeforePage"], "Game");
	EXPECT_EQ(seen["screen"], "LevelCompletePage");
	EXPECT_EQ(seen["copiedWords"], 3) << "the page shows the finished word list";
	EXPECT_TRUE(seen["copiedHint"]);
	EXPECT_TRUE(seen["pageShot"]);
	EXPECT_EQ(seen["next"], Json({"Game", 3}));
	EXPECT_EQ(seen["home"], Json({"Home", "LEVEL 3"}));
	EXPECT_EQ(seen["errorLines"], Json::array());
	EXPECT_EQ(relaunched["play"], "LEVEL 3") << relaunched.dump();
	EXPECT_EQ(relaunched["passed"], 2);
}

// Level 2 played halfway from Home: a level word, a bonus word and one paid hint of each kind; the state seen.
Json LeaveLevelTwoMidway(const std::filesystem::path& folder, bool chestDue) {
	return InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1.5);
		SeedLevelTwo();
		CrushGame* view = PlayFromHome(launch);
		LevelSaveData& state = *view->CurrentLevel()->levelSaveData;
		Swipe(launch, *view->gridHandler, Row(3, 0, 3));
		launch.Settle(0.5);
		DismissBonusTip(launch);
		Swipe(launch, *view->gridHandler, Row(1, 3, 0));
		launch.Settle(1.5);
		TapCentre(launch, view->lettersHintButton);
		TapCentre(launch, view->searchButton);
		launch.Settle(1.5);
		// Taken before the pause, so it is the state in memory that the saved one is later
		// measured against.
		Json result = LevelState(state);
		result["shot"] = Shoot(launch, folder / "crush-mid-level.png");
		// Sets the last daily reward far back, so that the chest is due at the next launch. It has
		// to come before the pause to be saved.
		if (chestDue)
			UserInfo::Instance().SetLastGetDailyRewardDate(Engine::DateTime(2000, 1, 1));
		launch.Pause();
		return result;
	});
}

// The level Home's play button opens, with its state.
Json ReopenFromHome(const std::filesystem::path& folder) {
	// Seeds no board and no profile, so what it returns is what the saves in the folder brought
	// back.
	return InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1.0);
		CrushGame* view = PlayFromHome(launch);
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		Json state = LevelState(*level->levelSaveData);
		state["level"] = level->CurrentLevelNumber();
		// Compares the row count only; the letters are covered by the serialized board.
		state["grid"] = view->gridHandler->Rows() == level->levelSaveData->boardData->rows;
		return state;
	});
}

// Expects back from ReopenFromHome, which adds the level and grid keys, and left from
// LeaveLevelTwoMidway. Both take the other keys from LevelState, so they compare directly.
void ExpectSameLevelTwo(const Json& back, const Json& left) {
	EXPECT_EQ(back["level"], 2) << back.dump();
	EXPECT_TRUE(back["grid"]);
	for (const char* key : {"found", "bonus", "letterHints", "tileHints", "board"})
		EXPECT_EQ(back[key], left[key]) << key;
}

TEST_F(CrushPlayTest, ALevelLeftMidwayComesBackWithItsWordsHintsAndBoard) {
	SeedProfile();
	Json left = LeaveLevelTwoMidway(folder, false);
	Json back = ReopenFromHome(folder);
	ASSERT_FALSE(left.contains("died")) << left.dump();
	// These checks make sure that there was something to lose; two empty states would be equal as
	// well.
	EXPECT_EQ(left["found"], Json({"HEAD"}));
	EXPECT_TRUE(left["shot"]);
	EXPECT_EQ(left["letterHints"].size(), 1u);
	EXPECT_EQ(left["tileHints"].size(), 1u);
	ExpectSameLevelTwo(back, left);
}

// Launches that save without opening the level keep it: one that only shows Home, and one that collects the
// daily chest there.
TEST_F(CrushPlayTest, ALevelLeftMidwaySurvivesSavesOfLaunchesThatDoNotOpenIt) {
	for (const bool chest : {false, true}) {
		SCOPED_TRACE(chest ? "daily chest" : "Home only");
		// Each turn has its own folder and profile, so the chest turn does not start from what the
		// Home turn saved.
		const std::filesystem::path data = folder / (chest ? "chest" : "home");
		SeedProfile(data);
		Json left = LeaveLevelTwoMidway(data, chest);
		Json between = InChild([&] {
			Launch launch(data);
			launch.RunUntilHome();
			launch.Settle(2.0);
			Json seen{{"chest", false}};
			if (chest) {
				auto* chests = static_cast<DailyRewardPopup*>(QuillTest::ShownPopup("DailyRewardPopup"));
				// If the popup did not come up, the entry stays false and the expectation below
				// fails with the dump, without a null pointer being used.
				if (chests) {
					launch.Tap(chests->box2Button->gameObject());
					launch.Settle(2.0);
					// The date was set to the year 2000 on leaving the level, so a later year
					// shows that the chest was really collected.
					seen["chest"] = UserInfo::Instance().LastGetDailyRewardDate()->Year() > 2000;
				}
			}
			// This is the save under test: it is written by a launch in which level 2 was never
			// opened, and must not drop the level's state.
			launch.Pause();
			return seen;
		});
		Json back = ReopenFromHome(data);
		ASSERT_FALSE(left.contains("died")) << left.dump();
		// Makes sure a hint was there before the launch in between, so the comparison below can
		// notice its loss.
		ASSERT_EQ(left["letterHints"].size(), 1u) << left.dump();
		EXPECT_EQ(between["chest"], chest) << between.dump();
		ExpectSameLevelTwo(back, left);
	}
}

} // namespace
} // namespace Gridwell
