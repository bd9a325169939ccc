/*
 * Plays the tutorials with a headless game, from a first launch through level 10 and then the
 * first daily puzzle, and checks what the player would see and could tap. A test body runs each
 * launch inside InChild, whose lambda drives the game and hands back a Json of observations, and
 * the expectations then read that Json. The launches of one test share one data folder, so what an
 * earlier launch stores is the starting point of the next and their order matters. Small helpers
 * turn live widgets into plain data: the cells under the finger, the bubble's text, the object
 * that takes a tap, the pool copies in use. The waits have limits, so a stuck tutorial ends in a
 * failed expectation and not in an endless loop.
 */
#include "DateSite.h"
#include "GridPlay.h"
#include "Launch.h"
#include "PlayKit.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/ObjPool.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "data/levels/GameDataHelper.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "modes/daily/CrushGameDailyPuzzleHandler.h"
#include "modes/daily/DailyPuzzleButton.h"
#include "platform/base/Format.h"
#include "platform/base/WallClock.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"
#include "play/grid/GridHandler.h"
#include "play/grid/GridLetterTile.h"
#include "play/guide/DailyPuzzleGuideWidget.h"
#include "play/guide/FirstLevelGuideWidget.h"
#include "play/guide/GuidPopup.h"
#include "play/guide/GuidUI.h"
#include "play/guide/GuidWidget.h"
#include "play/sources/ActiveLevel.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "play/words/DictionaryPopup.h"
#include "progression/complete/LevelCompletePage.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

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
using QuillTest::View;

class TutorialPlayTest : public QuillTest::LaunchTest {
protected:
	TutorialPlayTest() : LaunchTest("quill-tutorial-") {}
};

// A time site on 127.0.0.1 whose date header says 11 November 2026 at noon GMT: the day whose daily level is
// the first of the daily files, the one that holds QUIP.
class TimeSite : public QuillTest::DateSite {
public:
	TimeSite() : DateSite("Wed, 11 Nov 2026 12:00:00 GMT") {}
	// Also replaces the process-wide wall clock source, so call it before the Launch is built. The
	// clock and the date header name the same moment, which keeps local time and net time on one
	// day.
	Launch::Options Options() const {
		Engine::WallClock::SetSource(
		    [] { return Engine::DateTime(2026, 11, 11, 12, 0, 0, 0, Engine::DateTimeKind::Utc); });
		Launch::Options options;
		// The hook captures this string by value, so the options hold no reference to the TimeSite
		// object. The site itself still has to answer while the game runs, which is why the tests
		// declare it before the Launch: locals are destroyed in reverse order.
		const std::string url = Url();
		options.beforeCompose = [url] {
			QuillTest::WithoutTournament();
			ConfigHelper::Instance().NetTimeUrl = url;
		};
		return options;
	}
};

// The cells under the tiles the finger glides over, in its order.
std::vector<CellPos> FingerCells(const GuideWidgetAnim& finger, const GridHandler& grid) {
	// The tile list is the outer loop, so the result keeps the finger's order and not the board's.
	// Tiles are matched by pointer; a null tile, or one that lies in no cell, adds nothing, and
	// the result is then shorter than the finger's list.
	std::vector<CellPos> cells;
	for (const auto& tile : finger.gridLetterTileList)
		for (const auto& row : grid.grid)
			for (const GridCell& cell : row)
				if (tile && cell.letterTile.Get() == tile.Get())
					cells.push_back({cell.row, cell.col});
	return cells;
}

// Whether a tap at the middle of the object lands on it or on one of its children.
bool TakesTapAt(Engine::GameObject* object) {
	Engine::RectTransform* rect = Engine::RectTransform::Of(object);
	// The rect is in the object's own space and its origin need not be a corner: with x = -50 and
	// width = 100 the middle is -50 + 50 = 0. The raycast wants screen coordinates, hence the
	// conversion.
	const Engine::RectF local = rect->rect();
	Engine::GameObject* top = Engine::EventSystem::RaycastTop(
	    rect->LocalToScreenPoint({local.x + local.width / 2, local.y + local.height / 2}));
	// The climb starts at the hit object itself, so a direct hit counts too. A hit on nothing, on
	// a sibling or on a parent of the object gives false.
	for (; top; top = top->Parent())
		if (top == object)
			return true;
	return false;
}

// The copies of a pool out in the scene.
int InUse(const Pelkan::ObjPool* pool) {
	// A null pool counts as zero, since a pool may not have been made yet. Null entries are
	// skipped, and a copy lying in the pool adds 0.
	int used = 0;
	if (pool)
		for (const auto& marker : pool->poolObjects)
			used += marker && !marker->isInPool;
	return used;
}

// A hidden bubble reads as an empty string whatever text it still holds, so comparing with ""
// checks that no message is on view.
std::string Bubble() {
	GuidWidget* common = GuidUI::Instance()->commonMsgGuid;
	return common->gameObject()->ActiveSelf() ? common->message->text() : "";
}

void PlayOut(Launch& launch, ActiveLevel& level) {
	// Twelve turns at most, and a turn spent waiting counts as one. Nothing is reported when the
	// turns run out, so callers read IsCompleted() afterwards.
	for (int guard = 0; guard < 12 && !level.IsCompleted(); ++guard) {
		// The list is fetched anew on each turn because a found word changes what can be selected.
		// It may be empty for a moment while the board moves, so an empty list means wait and not
		// finished.
		const auto& words = level.levelSaveData->SelectableWords;
		if (words.empty()) {
			launch.Settle(1.5);
			continue;
		}
		Swipe(launch, *View()->gridHandler, CellsOf(words.front()));
		if (!level.IsCompleted())
			launch.Settle(1.0);
	}
}

// From the level-complete page to the next level, as soon as Next takes presses.
void Next(Launch& launch) {
	// Running out of frames here does not stop the helper; it goes on to the button, and the
	// failure shows up in what the caller records next.
	for (int frame = 0; frame < 900 && launch.CurrentScreen() != "LevelCompletePage"; ++frame)
		launch.Frame();
	EdgeLightButton* next = CompletePage()->playNextButton;
	// Next must be both shown and interactable, as a tap before that would be lost. The reward
	// card is dealt with before each frame, since one may turn up at any point of this wait.
	for (int frame = 0; frame < 900 && !(next->ActiveSelf() && next->Interactable()); ++frame) {
		QuillTest::ClaimRewardCard(launch);
		launch.Frame();
	}
	launch.Tap(next->gameObject());
	// Up to 40 * 0.2 = 8 seconds. The screen name alone is not enough: a level must also be set
	// and have counted a start, or the caller would read a board that has not begun.
	for (int i = 0; i < 40 && !(launch.CurrentScreen() == "Game" && View()->CurrentLevel() &&
	                            View()->CurrentLevel()->StartTimes() > 0);
	     ++i) {
		QuillTest::ClaimRewardCard(launch);
		launch.Settle(0.2);
	}
	launch.Settle(3.0);
	// The first level of an odd category past the second asks for a rating once its board is in.
	QuillTest::CloseRatePrompt(launch);
}

// Three launches on one folder: one that stops at Home, one that plays levels 1 to 10, and one
// that replays level 3 with the profile the second left behind.
TEST_F(TutorialPlayTest, AFreshPlayerIsTaughtLevelOneWordByWordAndOneToolOnLevelsThreeSixAndNine) {
	// A first launch that only opens the game, as a player who looked at Home and left.
	Json opened = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(2);
		UserInfo::Instance().SetRemoveAds(true);
		launch.Pause();
		return Json{{"passed", UserInfo::Instance().PassedLevel()}};
	});
	ASSERT_EQ(opened["passed"], 0) << opened.dump();
	Json seen = InChild([&] {
		QuillTest::WallClockOnTheManualClock();
		Launch launch(folder);
		launch.RunUntilHome();
		UserInfo& user = UserInfo::Instance();
		user.SetRemoveAds(true);
		launch.Settle(1.5);
		// A first launch still unpacks the levels: the play button waits for them.
		launch.Tap(Home()->playButton->gameObject());
		// The button is tapped once and the game is then given up to 100 * 0.1 = 10 seconds to
		// open the level by itself.
		for (int i = 0; i < 100 && launch.CurrentScreen() != "Game"; ++i)
			launch.Settle(0.1);
		launch.Settle(3.5);
		CrushGame* view = View();
		// The steps below all need a level, so without one the run returns early with the screen
		// name and the telling log lines. The "died" key makes the test stop before it reads keys
		// that were never set.
		if (!view->CurrentLevel()) {
			Json lines = Json::array();
			for (const std::string& line : launch.Lines())
				if (line.find("Home") != std::string::npos || line.find("Popup") != std::string::npos ||
				    line.find("ERROR") != std::string::npos || line.find("Toast") != std::string::npos)
					lines.push_back(line);
			return Json{{"died", true}, {"screen", launch.CurrentScreen()}, {"lines", lines}};
		}
		GridHandler& grid = *view->gridHandler;
		const ConfigHelper& config = ConfigHelper::Instance();
		Json result;

		// Level 1: the bubble and the finger on each word in turn.
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		Json steps = Json::array();
		result["firstTools"] = {view->shuffleButton->ActiveSelf(), view->lettersHintButton->ActiveSelf(),
		                        view->searchButton->ActiveSelf(), view->bonusWordButton->ActiveSelf()};
		// Six rounds is a limit, not the expected number. A swipe that finds nothing repeats the
		// same step, so a stuck tutorial yields more than three steps and fails the size check.
		for (int guard = 0; guard < 6 && !level->IsCompleted(); ++guard) {
			// The finger gets its tiles some frames after the board is in. Reading it earlier
			// would give no cells, an empty word and a swipe over nothing.
			for (int frame = 0; frame < 120 && view->firstLevelGuid->gridLetterTileList.empty(); ++frame)
				launch.Frame();
			launch.Settle(0.8);
			const std::vector<CellPos> cells = FingerCells(*view->firstLevelGuid, grid);
			std::string word;
			// The word is read from the board under the finger, so the later comparison with the
			// bubble proves that finger and message point at the same word.
			for (const CellPos& cell : cells)
				word += static_cast<char>(grid.grid[cell.first][cell.second].letter);
			Json step{{"word", word}, {"bubble", Bubble()}, {"mask", view->hintSelectOverlay->ActiveSelf()}};
			step["shot"] = Shoot(launch, folder / ("tutorial-level1-step" + std::to_string(guard + 1) + ".png"));
			// A swipe of a word the finger does not show finds nothing: only its tiles take input.
			if (guard == 0 && level->levelSaveData->SelectableWords.size() > 1) {
				// One wrong word is enough to show the lock. It is swiped before the right one,
				// while the first step is still on.
				for (const SelectableWord& other : level->levelSaveData->SelectableWords)
					if (other.word != word) {
						Swipe(launch, grid, CellsOf(other));
						launch.Settle(0.5);
						step["otherFound"] = level->levelSaveData->foundLevelWords.count(other.word) > 0;
						break;
					}
			}
			Swipe(launch, grid, cells);
			step["found"] = level->levelSaveData->foundLevelWords.count(word) > 0;
			if (!level->IsCompleted()) {
				// Two samples on either side of the 0.2 s delay: 0.1 s after the swipe the bubble
				// must be gone, and at 0.1 + 0.2 = 0.3 s the next one must be up.
				launch.Settle(0.1);
				step["bubbleAt0.1"] = Bubble();
				launch.Settle(0.2);
				step["bubbleAt0.3"] = Bubble();
			}
			steps.push_back(step);
		}
		result["levelOne"] = steps;
		// Read before Next() leaves the level. The finger, bubble and mask are gone by now, yet
		// the game mode is still Guid.
		result["levelOneEnd"] = {view->firstLevelGuid->gameObject()->ActiveSelf(), Bubble(),
		                         view->hintSelectOverlay->ActiveSelf(), view->CurrentGameMode == GameMode::Guid};
		Next(launch);

		Json levels = Json::array();
		for (int number = 2; number <= 10; ++number) {
			// The level object is replaced with each level, so it is fetched again here. The
			// lambda below captures the variable by reference.
			level = view->CurrentLevel();
			launch.Settle(1.0);
			// The number comes from the level itself and not from the loop counter, so a skipped
			// or repeated level makes the later checks fail.
			Json entry{{"level", level->CurrentLevelNumber()},
			           {"tip", GuidUI::Instance()->Shown()},
			           {"starts", level->StartTimes()}};
			// The balance before the tool is used. Later only the difference counts, so coins
			// earned on earlier levels do not matter.
			const int coins = user.Coins();
			// Records one taught tool from tip to use. For the shuffle, tapping the tip only
			// closes it and the tool needs its own tap, so toolButton is given; for the two hint
			// tools it is null, because tapping the tip is already the use. A second tap there
			// would be a second use.
			auto tool = [&](const char* type, Engine::GameObject* tipButton, Engine::GameObject* toolButton,
			                Engine::GameObject* taught) {
				entry["free"] = UserInfoEx::GetFreeToolTimes(user, type);
				// The taught tool lies over the tip's mask and takes taps; the other tools lie under it.
				entry["taughtOnTop"] = TakesTapAt(taught);
				// Layering is checked before the tip is tapped, because the tap takes the mask
				// away. Tools that are not on screen yet are left out, and any other that takes a
				// tap is listed by name for the failure message.
				Json under = Json::array();
				for (Engine::GameObject* other :
				     {view->bonusWordButton, view->shuffleButton, view->lettersHintButton, view->searchButton})
					if (other != taught && other->ActiveInHierarchy() && TakesTapAt(other))
						under.push_back(other->Name());
				entry["othersOnTop"] = under;
				entry["shot"] = Shoot(launch, folder / Engine::Format::Fill("tutorial-level{0}-tip.png", number));
				launch.Tap(tipButton);
				launch.Settle(0.3);
				entry["tipAfterTap"] = GuidUI::Instance()->Shown();
				// A shuffle that happens to deal the same board is rightly free; the player shuffles again.
				for (int tap = 0; toolButton && tap < 8; ++tap) {
					// Counts the log lines that say the layout did not change. If the count goes
					// from 0 to 1 across a tap, the shuffle dealt the same board and is tried
					// again; if it stays the same, the shuffle worked and the loop ends.
					const auto unchanged = [&] {
						const std::vector<std::string> lines = launch.Lines();
						return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
							return line.find("交换前后布局没发生变化") != std::string::npos;
						});
					};
					const auto before = unchanged();
					launch.Tap(toolButton);
					launch.Settle(2.5);
					if (unchanged() == before)
						break;
				}
				if (!toolButton)
					launch.Settle(2.5);
				// Coins spent or gained, free uses left and whether the mask is still up. A proper
				// free use reads 0, 0, false.
				entry["afterUse"] = {user.Coins() - coins, UserInfoEx::GetFreeToolTimes(user, type),
				                     view->hintSelectOverlay->ActiveSelf()};
			};
			if (number == 3)
				tool("Shuffle", GuidUI::Instance()->shuffleToolGuid->button->gameObject(), view->shuffleButton,
				     view->shuffleButton);
			else if (number == 6)
				tool("LettersHint", GuidUI::Instance()->lettersToolButtonGuid->button->gameObject(), nullptr,
				     view->lettersHintButton);
			else if (number == 9)
				tool("Search", GuidUI::Instance()->searchToolGuid->button->gameObject(), nullptr, view->searchButton);
			else if (number == 4)
				entry["toolsTakeTaps"] = TakesTapAt(view->shuffleButton);
			if (number == 2) {
				// Two new words in a row raise the combo banner, which fades away by itself.
				for (int word = 0; word < 2 && !level->levelSaveData->SelectableWords.empty(); ++word) {
					// The wait after the second word is short so that the banner is caught while
					// it is up, 0.4 s after the swipe. One more second must be enough for it to
					// fade.
					Swipe(launch, *view->gridHandler, CellsOf(level->levelSaveData->SelectableWords.front()));
					launch.Settle(word == 0 ? 1.0 : 0.4);
				}
				entry["combo"] = view->comboImage->gameObject()->ActiveSelf();
				entry["comboShot"] = Shoot(launch, folder / "combo-banner.png");
				launch.Settle(1.0);
				entry["comboAfter"] = view->comboImage->gameObject()->ActiveSelf();
			}
			// Hints are counted before PlayOut() finishes the board, so that the number reflects
			// the single use of the tool and not the words found afterwards.
			if (number == 6)
				entry["letterHints"] = level->levelSaveData->letterHints.size();
			if (number == 9)
				entry["tileHints"] = level->levelSaveData->tileHints.size();
			PlayOut(launch, *level);
			entry["completed"] = level->IsCompleted();
			if (number == 10) {
				// Level 10 comes before the quotes mode opens: its page announces no quote levels.
				auto* popups = Pelkan::PopupManager::Instance();
				EdgeLightButton* next = CompletePage()->playNextButton;
				bool notice = false;
				// Remembers a sighting: once the popup has been seen the answer stays true, even
				// if it closes before the next look.
				auto look = [&] {
					notice = notice || popups->CheckPopupIsActive("UnlockQuotesLevelPopup");
					return notice;
				};
				// Ends early when the notice appears or when Next can be pressed. The second,
				// shorter wait then catches a popup that comes up only after the buttons are
				// ready.
				QuillTest::RunUntil(launch, 15, [&] {
					QuillTest::ClaimRewardCard(launch);
					return look() || (launch.CurrentScreen() == "LevelCompletePage" && next->ActiveSelf() &&
					                  next->Interactable());
				});
				QuillTest::RunUntil(launch, 1.5, look);
				entry["quotesNotice"] = notice;
			}
			if (number == 2) {
				// The level-complete page opens the found words' dictionary pages.
				for (int frame = 0; frame < 900 && launch.CurrentScreen() != "LevelCompletePage"; ++frame)
					launch.Frame();
				// Its buttons take taps once Next does.
				EdgeLightButton* next = CompletePage()->playNextButton;
				for (int frame = 0; frame < 900 && !(next->ActiveSelf() && next->Interactable()); ++frame)
					launch.Frame();
				launch.Tap(CompletePage()->dictionaryButton->gameObject());
				launch.Settle(0.5);
				auto* dictionary =
				    static_cast<DictionaryPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("DictionaryPopup"));
				// A fresh data folder: the mask covers the popup until the dictionary has arrived.
				const bool waiting = dictionary->_CanvasGroup && dictionary->_CanvasGroup->alpha > 0;
				// Up to 60 * 0.2 = 12 seconds, until the word list is filled and the mask has
				// faded fully. Reading the text before that would miss the first word.
				for (int i = 0; i < 60 && (dictionary->_WordList.empty() || dictionary->_CanvasGroup->alpha > 0); ++i)
					launch.Settle(0.2);
				entry["dictionary"] = {Pelkan::PopupManager::Instance()->CheckPopupIsActive("DictionaryPopup"), waiting,
				                       dictionary->word->text()};
				entry["firstWord"] = level->levelData->Words.front();
				// Closed before Next() taps the page that lies under the popup.
				dictionary->CloseButtonClick();
				launch.Settle(0.5);
			}
			levels.push_back(entry);
			// Level 10 is the last one played, so the run stays on its complete page and the
			// passed level remains 10.
			if (number < 10)
				Next(launch);
		}
		result["levels"] = levels;
		launch.Settle(3);
		result["passed"] = user.PassedLevel();
		int tutorials = 0;
		for (const std::string& line : launch.Lines())
			tutorials += line.find("新手指引") != std::string::npos;
		result["tutorials"] = tutorials;
		// An offline run cannot sync the finished levels to the cloud.
		Json problems = Json::array();
		for (const std::string& line : QuillTest::UnexpectedProblems(launch.Problems()))
			if (line.find("无法同步数据到云端") == std::string::npos)
				problems.push_back(line);
		result["problems"] = problems;
		(void)config;
		launch.Pause();
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	const ConfigHelper& config = ConfigHelper::Instance();
	EXPECT_EQ(seen["firstTools"], Json({false, false, false, false})) << "level 1 shows no tool";
	const Json& steps = seen["levelOne"];
	ASSERT_EQ(steps.size(), 3u) << seen.dump();
	for (size_t i = 0; i < steps.size(); ++i) {
		const std::string word = steps[i]["word"];
		// The first word has a message of its own; the later ones share the second, with the word
		// filled in.
		EXPECT_EQ(steps[i]["bubble"], Engine::Format::Fill(i == 0 ? config.Msg1() : config.Msg2(), word)) << i;
		EXPECT_TRUE(steps[i]["found"].get<bool>()) << word;
		EXPECT_TRUE(steps[i]["mask"].get<bool>()) << i;
		EXPECT_TRUE(steps[i]["shot"].get<bool>()) << i;
	}
	// The key is missing when the first step offered a single word, and there is then nothing to
	// check.
	if (steps[0].contains("otherFound")) {
		EXPECT_FALSE(steps[0]["otherFound"].get<bool>());
	}
	// After a word the next bubble comes 0.2 s later.
	EXPECT_EQ(steps[0]["bubbleAt0.1"], "");
	// The message seen at the end of step 0 already names the word that step 1 goes on to record.
	EXPECT_EQ(steps[0]["bubbleAt0.3"], Engine::Format::Fill(config.Msg2(), steps[1]["word"].get<std::string>()));
	EXPECT_EQ(seen["levelOneEnd"], Json({false, "", false, true}));

	const Json& levels = seen["levels"];
	// Levels 2 to 10 make nine entries, and an entry's index is its level number minus 2:
	// levels[0] is level 2, levels[4] is level 6 and levels[8] is level 10.
	ASSERT_EQ(levels.size(), 9u) << seen.dump();
	SCOPED_TRACE(levels.dump());
	for (const Json& entry : levels) {
		const int number = entry["level"];
		EXPECT_TRUE(entry["completed"].get<bool>()) << number;
		if (number == 3 || number == 6 || number == 9) {
			EXPECT_EQ(entry["tip"], number == 3 ? "ShuffleTool" : number == 6 ? "LettersToolButton" : "SearchTool");
			EXPECT_EQ(entry["free"], 1) << number;
			EXPECT_EQ(entry["tipAfterTap"], "") << number;
			EXPECT_EQ(entry["afterUse"], Json({0, 0, false})) << number << ": the free use, coins unchanged";
			EXPECT_TRUE(entry["shot"].get<bool>());
			EXPECT_TRUE(entry["taughtOnTop"].get<bool>()) << number;
			EXPECT_EQ(entry["othersOnTop"], Json::array()) << number;
		} else {
			EXPECT_EQ(entry["tip"], "") << number;
		}
	}
	EXPECT_EQ(levels[2]["toolsTakeTaps"], true) << "without a tip the tools are not masked";
	EXPECT_EQ(levels[0]["dictionary"], Json({true, true, levels[0]["firstWord"]}));
	EXPECT_EQ(levels[0]["combo"], true);
	EXPECT_EQ(levels[0]["comboAfter"], false);
	EXPECT_EQ(levels[4]["letterHints"], 1);
	EXPECT_EQ(levels[7]["tileHints"], 1);
	EXPECT_EQ(levels[8]["quotesNotice"], false);
	EXPECT_EQ(seen["passed"], 10);
	// One log line for each taught level: 1, 3, 6 and 9.
	EXPECT_EQ(seen["tutorials"], 4);
	EXPECT_EQ(seen["problems"], Json::array()) << seen["problems"].dump();

	// Replayed after a relaunch, level 3 teaches nothing and grants nothing.
	Json replay = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1.0);
		// Read before the level starts and again once it is running. The free shuffle was spent in
		// the previous launch, so both must be 0; a fresh grant would show as 1 in the second
		// reading.
		const int free = UserInfoEx::GetFreeToolTimes(UserInfo::Instance(), "Shuffle");
		auto parameters = std::make_shared<GameParameters>();
		// The level is opened directly by its number because the play button would go on to level
		// 11. at() throws if the level is not loaded.
		parameters->Data = CrushGameNormalHandler::Instance().LevelDictionary.at(3);
		parameters->Source = "LevelMapPage";
		Pelkan::ScreenManager::Instance()->Show("Game", Engine::MakeArgs(parameters));
		launch.Settle(4.0);
		return Json{{"level", View()->CurrentLevel()->CurrentLevelNumber()},
		            {"tip", GuidUI::Instance()->Shown()},
		            {"mode", View()->CurrentGameMode == GameMode::Guid},
		            {"free", {free, UserInfoEx::GetFreeToolTimes(UserInfo::Instance(), "Shuffle")}},
		            {"logged", launch.Logged("第3关卡新手指引")}};
	});
	EXPECT_EQ(replay, (Json{{"level", 3}, {"tip", ""}, {"mode", false}, {"free", {0, 0}}, {"logged", false}}))
	    << replay.dump();
}

// Level 3 started right after a launch teaches the shuffle alone: the tools taught later stay away.
TEST_F(TutorialPlayTest, LevelThreeRightAfterALaunchShowsOnlyTheShuffleItTeaches) {
	// The first launch only prepares a profile with two levels passed; the second reads it from
	// the folder and meets level 3 as the first level of its session.
	Json seeded = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		UserInfo::Instance().SetPassedLevel(2);
		UserInfo::Instance().SetRemoveAds(true);
		QuillTest::SkipDailyChests();
		QuillTest::SkipHomeGuides();
		// The profile is changed through setters, so it is saved explicitly before this launch
		// ends. The next one has nothing but the folder to go by.
		Pelkan::SaveManager::Instance().Save();
		return Json{{"passed", UserInfo::Instance().PassedLevel()}};
	});
	ASSERT_EQ(seeded["passed"], 2) << seeded.dump();
	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(1.5);
		launch.Tap(Home()->playButton->gameObject());
		QuillTest::RunUntil(launch, 10, [] { return View() && View()->CurrentLevel(); });
		launch.Settle(3.5);
		CrushGame* view = View();
		return Json{{"level", view->CurrentLevel()->CurrentLevelNumber()},
		            {"tip", GuidUI::Instance()->Shown()},
		            {"tools",
		             {{"shuffle", view->shuffleButton->ActiveSelf()},
		              {"lettersHint", view->lettersHintButton->ActiveSelf()},
		              {"search", view->searchButton->ActiveSelf()}}}};
	});
	EXPECT_EQ(seen["level"], 3) << seen.dump();
	EXPECT_EQ(seen["tip"], "ShuffleTool") << seen.dump();
	// The two later tools must be hidden altogether, not just covered by the tip's mask.
	EXPECT_EQ(seen["tools"], (Json{{"shuffle", true}, {"lettersHint", false}, {"search", false}})) << seen.dump();
}

// Three launches on one folder and one fixed date: one prepares the profile, one plays the
// tutorial and the rest of the puzzle, and one checks that the tutorial's flag was kept.
TEST_F(TutorialPlayTest, TheFirstDailyPuzzleTeachesBonusWordsAndTheirCluesWithUseAndQuip) {
	Json seeded = InChild([&] {
		TimeSite site;
		Launch launch(folder, site.Options());
		launch.RunUntilHome();
		launch.Settle(1);
		UserInfo::Instance().SetPassedLevel(36);
		UserInfo::Instance().SetRemoveAds(true);
		// Both tips are marked as given, so that neither comes up in place of the daily puzzle's
		// guide on the next launch.
		UserInfo::Instance().GuidContext().HasTipPlayQuotes = true;
		UserInfo::Instance().GuidContext().HasTipChangeTheme = true;
		// Home's daily chests would come before the daily puzzle's guide.
		QuillTest::SkipDailyChests();
		Pelkan::SaveManager::Instance().Save();
		return Json{{"passed", UserInfo::Instance().PassedLevel()}};
	});
	ASSERT_EQ(seeded["passed"], 36) << seeded.dump();

	Json seen = InChild([&] {
		TimeSite site;
		Launch launch(folder, site.Options());
		launch.RunUntilHome();
		launch.Settle(2);
		auto* guide = static_cast<GuidPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("GuidPopup"));
		Json result{{"guide", guide->IsActive}};
		if (Pelkan::Popup* top = Pelkan::PopupManager::Instance()->GetTop())
			result["top"] = top->Id();
		// This value, the net date and the top popup have no expectation of their own. They are
		// collected for the message that is thrown when the puzzle does not open.
		result["dailyButton"] = Home()->dailyPuzzleButton->gameObject()->ActiveSelf();
		result["net"] = UserInfo::Instance().NetDate.has_value();
		if (guide->Copy())
			launch.Tap(guide->Copy());
		// The puzzle opens; its back button is locked until the tutorial starts.
		for (int frame = 0; frame < 300 && launch.CurrentScreen() != "Game"; ++frame)
			launch.Frame();
		CrushGame* view = View();
		result["screen"] = launch.CurrentScreen();
		// Everything below reads the level, so the run stops here with what it has gathered.
		if (result["screen"] != "Game" || !view->CurrentLevel())
			throw std::runtime_error(result.dump());
		// Must be read before the wait below, during which the tutorial starts and unlocks the
		// button.
		result["backLocked"] = !view->backBtn->Interactable();
		launch.Settle(4.0);
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		LevelSaveData& state = *level->levelSaveData;
		GridHandler& grid = *view->gridHandler;
		const ConfigHelper& config = ConfigHelper::Instance();
		result["daily"] = level->PlayMode == PlayMode::DailyChallenge;
		result["backAfterStart"] = view->backBtn->Interactable();
		result["flag"] = UserInfo::Instance().GuidContext().HasPlayDailyPuzzle;
		// Reads the letters from the board as it stands at the call. No cells give an empty word,
		// which is how a step without a finger is recorded.
		auto spelled = [&](const std::vector<CellPos>& cells) {
			std::string word;
			for (const CellPos& cell : cells)
				word += static_cast<char>(grid.grid[cell.first][cell.second].letter);
			return word;
		};
		// The guide names fixed cells for its two words. Spelling them from the board proves that
		// this day's level really holds USE and QUIP there.
		const auto guideCells = CrushGame::DailyGuideWords();
		result["spelled"] = {spelled(guideCells.at("USE")), spelled(guideCells.at("QUIP"))};
		result["board"] = {grid.Rows(), grid.Cols()};
		Json steps = Json::array();
		// Each call adds one entry, so the order of the calls sets the indexes the expectations
		// use: use is 0, clues 1, quip 2 and end 3.
		auto step = [&](const std::string& name) {
			steps.push_back({{"step", name},
			                 {"bubble", Bubble()},
			                 {"finger", spelled(FingerCells(*view->dailyPuzzleGuide, grid))},
			                 {"shot", Shoot(launch, folder / ("tutorial-daily-" + name + ".png"))}});
		};
		step("use");
		Swipe(launch, grid, guideCells.at("USE"));
		launch.Settle(0.7);
		// The list keeps returned copies as well, so this shows that a spyglass was made, not that
		// it is still out. InUse() answers the second question further down.
		result["spyglass"] = view->dailyPuzzleGuidePool && !view->dailyPuzzleGuidePool->poolObjects.empty();
		launch.Settle(1.5);
		step("clues");
		// Counts the revealed letters of QUIP. The key exists only once the word has a hint, and
		// at() would throw without it.
		result["clue"] = state.tileHints.count("QUIP") ? state.tileHints.at("QUIP").size() : 0;
		launch.Tap(GuidUI::Instance()->commonMsgGuid->button->gameObject());
		launch.Settle(0.5);
		step("quip");
		Swipe(launch, grid, guideCells.at("QUIP"));
		launch.Settle(1.5);
		step("end");
		launch.Tap(GuidUI::Instance()->commonMsgGuid->button->gameObject());
		launch.Settle(0.5);
		// After the last bubble is dismissed the message, the mask and the guide's word list must
		// all be cleared, or the rest of the board would stay guided.
		result["afterEnd"] = {Bubble(), view->hintSelectOverlay->ActiveSelf(), view->_GuideDicWordPos.empty()};

		// Past the tutorial, the first bonus word that crosses a puzzle word explains its clue, once; later
		// ones only pass the spyglass over their letters. A bonus word inside a puzzle word crosses it.
		auto crossing = [&]() -> std::vector<CellPos> {
			for (const SelectableWord& word : state.SelectableWords) {
				const std::vector<CellPos> cells = CellsOf(word);
				// Longer parts are tried first, down to three letters. In a five-letter word that
				// means length 4 at offsets 0 and 1, then length 3 at offsets 0, 1 and 2. The
				// whole word is left out, as it is a puzzle word and not a bonus word.
				for (size_t n = word.word.size() - 1; n >= 3; --n)
					for (size_t at = 0; at + n <= word.word.size(); ++at) {
						// A part qualifies when the dictionary has it, the level does not list it
						// and it has not been found yet. Cells and letters run in parallel, so the
						// same slice of the cells spells it.
						const std::string part = word.word.substr(at, n);
						if (GameDataHelper::Instance().Words().count(part) && !level->levelData->IsWordInLevel(part) &&
						    !state.foundExtraWords.count(part))
							return {cells.begin() + static_cast<std::ptrdiff_t>(at),
							        cells.begin() + static_cast<std::ptrdiff_t>(at + n)};
					}
			}
			return {};
		};
		// Sums the hinted cells over all words, since the tutorial has already left a clue on the
		// board. Only the growth from here on belongs to the new bonus word.
		const size_t hintsBefore = [&] {
			size_t n = 0;
			for (const auto& entry : state.tileHints)
				n += entry.second.size();
			return n;
		}();
		const std::vector<CellPos> first = crossing();
		if (first.empty())
			throw std::runtime_error("no bonus word lies inside a puzzle word");
		Swipe(launch, grid, first);
		// Timed to fall while the spyglass is still over the letters. A longer wait would find it
		// returned and the tiles no longer locked by it.
		launch.Settle(0.7);
		result["spyglassUsed"] = InUse(view->dailyPuzzleGuidePool.get());
		result["lockedDuringClue"] = !grid.grid[first.front().first][first.front().second].letterTile->IsInteractable();
		launch.Settle(2.0);
		result["clueGuide"] = {Bubble(), view->hintSelectOverlay->ActiveSelf(),
		                       UserInfo::Instance().GuidContext().HasShowExtraWordGuideInDailyPuzzle};
		result["clueShot"] = Shoot(launch, folder / "tutorial-daily-spyglass-clue.png");
		launch.Tap(GuidUI::Instance()->commonMsgGuid->button->gameObject());
		launch.Settle(0.5);
		// Looks at the same tile that was locked earlier, so the pair of readings shows the lock
		// being set and then released.
		result["clueGuideAfter"] = {Bubble(), view->hintSelectOverlay->ActiveSelf(),
		                            grid.grid[first.front().first][first.front().second].letterTile->IsInteractable()};
		size_t hints = 0;
		for (const auto& entry : state.tileHints)
			hints += entry.second.size();
		// The bonus word lies wholly inside a puzzle word and has at least three letters, and each
		// of them becomes a clue, hence the expected minimum of 3.
		result["clueHints"] = hints - hintsBefore;
		// The first bonus word now counts as found, so the search returns a different one. If none
		// is left the "pass" key is never set and the test fails on its absence.
		const std::vector<CellPos> second = crossing();
		if (!second.empty()) {
			Swipe(launch, grid, second);
			// Half a second in, the spyglass is out and no bubble may show, because the
			// explanation is given once. Two seconds later the count must be back to 0.
			launch.Settle(0.5);
			result["pass"] = {InUse(view->dailyPuzzleGuidePool.get()), Bubble()};
			result["passShot"] = Shoot(launch, folder / "tutorial-daily-spyglass-pass.png");
			launch.Settle(2.0);
			result["passAfter"] = InUse(view->dailyPuzzleGuidePool.get());
			// The first bonus word outside a tutorial also brings the bonus tip over its raised button.
			if (GuidUI::Instance()->Shown() == "ExtraWord") {
				// Checked before the tap that dismisses the tip. The key is set only if the tip
				// came up, and the expectation below allows for that.
				result["bonusOnTop"] = TakesTapAt(view->bonusWordButton);
				launch.Tap(GuidUI::Instance()->extrawordGuid->button->gameObject());
				launch.Settle(0.5);
			}
		}
		result["steps"] = steps;
		// The two words land in different sets: USE is a bonus word outside the level's list,
		// while QUIP is one of the puzzle's own words.
		result["found"] = {state.foundExtraWords.count("USE") > 0, state.foundLevelWords.count("QUIP") > 0};
		// Finishes the remaining words normally, which shows that the tutorial and the clues leave
		// the puzzle playable to the end.
		PlayOut(launch, *level);
		result["completed"] = level->IsCompleted();
		launch.Settle(4);
		// Home asks for the daily chests, whose popup is not built yet; offline, nothing syncs to the cloud.
		Json problems = Json::array();
		for (const std::string& line : QuillTest::UnexpectedProblems(launch.Problems()))
			if (line.find("DailyRewardPopup") == std::string::npos &&
			    line.find("无法同步数据到云端") == std::string::npos)
				problems.push_back(line);
		result["problems"] = problems;
		launch.Pause();
		(void)config;
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	const ConfigHelper& config = ConfigHelper::Instance();
	EXPECT_TRUE(seen["guide"].get<bool>());
	EXPECT_EQ(seen["screen"], "Game");
	EXPECT_TRUE(seen["daily"].get<bool>());
	EXPECT_TRUE(seen["backLocked"].get<bool>());
	EXPECT_TRUE(seen["backAfterStart"].get<bool>());
	EXPECT_TRUE(seen["flag"].get<bool>());
	EXPECT_EQ(seen["spelled"], Json({"USE", "QUIP"}));
	EXPECT_GE(seen["board"][0].get<int>(), 3);
	EXPECT_GE(seen["board"][1].get<int>(), 6);
	const Json& steps = seen["steps"];
	ASSERT_EQ(steps.size(), 4u) << seen.dump();
	EXPECT_EQ(steps[0]["bubble"], Engine::Format::Fill(config.Msg3(), "USE"));
	EXPECT_EQ(steps[0]["finger"], "USE");
	EXPECT_TRUE(seen["spyglass"].get<bool>());
	EXPECT_EQ(steps[1]["bubble"], config.Msg4());
	EXPECT_EQ(seen["clue"], 1) << "the U shared with QUIP";
	EXPECT_EQ(steps[2]["bubble"], Engine::Format::Fill(config.Msg5(), "QUIP"));
	EXPECT_EQ(steps[2]["finger"], "QUIP");
	EXPECT_EQ(steps[3]["bubble"], config.Msg6());
	for (const Json& entry : steps)
		EXPECT_TRUE(entry["shot"].get<bool>()) << entry["step"];
	EXPECT_EQ(seen["afterEnd"], Json({"", false, true}));
	EXPECT_EQ(seen["spyglassUsed"], 1);
	EXPECT_TRUE(seen["lockedDuringClue"].get<bool>());
	EXPECT_EQ(seen["clueGuide"], Json({config.Msg7(), true, true}));
	EXPECT_TRUE(seen["clueShot"].get<bool>());
	EXPECT_EQ(seen["clueGuideAfter"], Json({"", false, true}));
	EXPECT_GE(seen["clueHints"].get<int>(), 3) << "every letter of a bonus word inside a puzzle word is a clue";
	ASSERT_TRUE(seen.contains("pass")) << seen.dump();
	EXPECT_EQ(seen["pass"], Json({1, ""})) << "a later clue only passes the spyglass";
	EXPECT_EQ(seen["passAfter"], 0) << "its widget is back in the pool";
	if (seen.contains("bonusOnTop")) {
		EXPECT_TRUE(seen["bonusOnTop"].get<bool>());
	}
	EXPECT_EQ(seen["found"], Json({true, true}));
	EXPECT_TRUE(seen["completed"].get<bool>());
	EXPECT_EQ(seen["problems"], Json::array()) << seen["problems"].dump();

	// Same folder and same date, and no puzzle is opened this time, so a true flag can only have
	// come from the stored profile.
	Json relaunched = InChild([&] {
		TimeSite site;
		Launch launch(folder, site.Options());
		launch.RunUntilHome();
		return Json{{"flag", UserInfo::Instance().GuidContext().HasPlayDailyPuzzle}};
	});
	EXPECT_EQ(relaunched["flag"], true) << "saved with the profile";
}

} // namespace
} // namespace Gridwell
