/*
 * Plays the crush game's board from Home in a headless launch and checks how boards are generated,
 * retried, replaced and swiped. Each test runs its launch inside InChild and hands back a JSON of
 * what it saw, and the expectations are checked on that JSON afterwards. Three of the tests swap
 * in a scripted scheduler before the app is composed, which makes chosen generation attempts run
 * into their time limits. The letters shown by the grid are compared with the level's saved board
 * data, since the two must agree after any accepted board.
 */
#include "Launch.h"
#include "PlayKit.h"
#include "ScriptedBoardScheduler.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardCreator.h"
#include "play/board/BoardSizePolicy.h"
#include "play/grid/GridHandler.h"
#include "play/grid/GridLetterTile.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::Centre;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::View;

class CrushGameBoardTest : public QuillTest::LaunchTest {
protected:
	CrushGameBoardTest() : LaunchTest("quill-crushboard-") {}
};

// Kept outside the tests because the scheduler is made in beforeCompose, while the test bodies
// need it later to read its attempts or to stall more of them. It is null until a launch with
// Scripted options has started.
std::shared_ptr<QuillTest::ScriptedBoardScheduler> scripted;

// The first stalledAttempts generations run into their time limit: 0 lets the first board through,
// 2 makes the third attempt the first to succeed, and 99 is more than a launch here reaches.
Launch::Options Scripted(int stalledAttempts) {
	Launch::Options options;
	options.beforeCompose = [stalledAttempts] {
		scripted = std::make_shared<QuillTest::ScriptedBoardScheduler>(stalledAttempts);
		BoardCreator::SetScheduler(scripted);
	};
	return options;
}

// Home, then its play button through the pointer path, then time for the board to drop in.
CrushGame* PlayFromHome(Launch& launch, double settle) {
	launch.RunUntilHome();
	launch.Settle(1.0);
	auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
	Engine::Vector2 play = Centre(home->playButton->gameObject());
	QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, play);
	// The press gets a frame of its own, so that the press and the release are not handled in the
	// same one.
	launch.Frame();
	QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, play);
	launch.Settle(settle);
	return View();
}

// Row 0 is the bottom row, so the loop runs downwards to write the board as it is seen: two rows
// holding AB above C and a blank give "AB/C.". The cast to char keeps plain Latin letters only.
std::string Letters(const GridHandler& grid) {
	std::string text;
	for (int row = grid.Rows() - 1; row >= 0; --row) {
		for (const GridCell& cell : grid.grid[row]) {
			text += cell.isBlank ? '.' : static_cast<char>(cell.letter);
		}
		text += row ? "/" : "";
	}
	return text;
}

// The same format for board data, where a zero letter is the blank, so its text can be set beside
// the grid's.
std::string Letters(const BoardData& board) {
	std::string text;
	for (int row = board.rows - 1; row >= 0; --row) {
		for (char16_t c : board.board[row]) {
			text += c == 0 ? '.' : static_cast<char>(c);
		}
		text += row ? "/" : "";
	}
	return text;
}

// Every cell holds the board's letter; cells beyond a smaller board are blank.
bool Agrees(const GridHandler& grid, const BoardData& board) {
	// The loops cover the larger of the two sizes. A grid that is too small therefore fails on the
	// first board letter it lacks, and one that is too large fails on any letter outside the
	// board.
	for (int row = 0; row < std::max(grid.Rows(), board.rows); ++row) {
		for (int col = 0; col < std::max(grid.Cols(), board.cols); ++col) {
			bool inGrid = row < grid.Rows() && col < grid.Cols();
			char16_t cell = inGrid ? grid.grid[row][col].letter : 0;
			if (cell != board.At(row, col)) {
				return false;
			}
		}
	}
	return true;
}

// Only error lines with one of these three tags count; errors of other parts of the app do not
// fail these tests. A line carrying two of the tags is listed twice.
Json ErrorLines(const Launch& launch) {
	Json errors = Json::array();
	for (const std::string& line : launch.Lines()) {
		for (const char* tag : {"[CrushGame]", "[GridHandler]", "[BoardCreator]"}) {
			if (line.find("[ERROR]") != std::string::npos && line.find(tag) != std::string::npos) {
				errors.push_back(line);
			}
		}
	}
	return errors;
}

// Gives the first event with this sub, or a JSON null when there is none, which the tests ask for
// with is_null().
Json FindEvent(const Launch& launch, const std::string& sub) {
	for (const Json& event : launch.Events()) {
		if (event["sub"] == sub) {
			return event;
		}
	}
	return nullptr;
}

TEST_F(CrushGameBoardTest, ALevelsBoardIsGeneratedDropsInAndTakesASwipe) {
	const auto shot = std::filesystem::current_path() / "crush-level2-swipe.png";
	// A first launch passes level 1 and saves, so Home's play opens level 2.
	InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		UserInfo::Instance().SetPassedLevel(1);
		QuillTest::SkipDailyChests();
		launch.Pause();
		return Json{};
	});
	Json seen = InChild([&] {
		Launch launch(folder);
		CrushGame* view = PlayFromHome(launch, 4.0);
		GridHandler* grid = view ? view->gridHandler : nullptr;
		// Returning early keeps a missing grid from being used below and puts the current screen's
		// name into the failure's dump.
		if (!grid || grid->Rows() == 0) {
			return Json{{"grid", false}, {"screen", launch.CurrentScreen()}};
		}
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		Engine::Vector2 panel = Engine::RectTransform::Of(view->boardPanel)->Size();
		std::vector<std::string> words = BoardSizePolicy::OrderForFirstBoard(level->levelData->Words);
		// The expected size is worked out anew from the panel's real size and then looked for in
		// the log. The line sought also holds a limit of 1 s, so a right size requested with
		// another limit fails as well.
		BoardSize size = BoardSizePolicy::CalculateSize(*level->levelData, words, true, 5, 5, panel.x, panel.y);
		Json result{{"grid", true},
		            {"level", level->CurrentLevelNumber()},
		            {"request", launch.Logged("正在生成布局,最优行数:" + std::to_string(size.rows) +
		                                      ",最优列数:" + std::to_string(size.cols) + ",超时时间:1s")},
		            {"cellsMatchBoard", Agrees(*grid, *level->levelSaveData->boardData)},
		            {"interactable", grid->grid[0][0].IsInteractable()}};
		// Mid-swipe along the bottom row, the screenshot, then the release.
		auto at = [&](int col) { return grid->GridRect()->LocalToScreenPoint(grid->GetCellPosition(0, col)); };
		QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, at(0));
		launch.Frame();
		// A grid of two columns would end the swipe at column 1; the expectation of three selected
		// letters needs at least three.
		int last = std::min(2, grid->Cols() - 1);
		// Eight small moves stand for a drag. Over two evenly spaced columns each move covers a
		// quarter of a cell, so step 4 is at column 1 and step 8 at column 2, and no cell is
		// jumped over.
		for (int step = 1; step <= 8; ++step) {
			QuillTest::FeedMouse(SDL_MOUSEMOTION, at(0) + (at(last) - at(0)) * (step / 8.0f));
			launch.Frame();
		}
		result["selected"] = grid->selectedWord;
		// The request is met by the next frame, so the result is read only after it. The button is
		// still held, which keeps the selection in the picture.
		launch.App().RequestScreenshot(shot.string());
		launch.Frame();
		result["shot"] = launch.App().LastScreenshotWritten();
		QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, at(last));
		launch.Frame();
		result["clearedAfterRelease"] = grid->selectState == SelectState::None && grid->selectedWord.empty();
		result["errors"] = ErrorLines(launch);
		return result;
	});
	ASSERT_TRUE(seen["grid"]) << seen.dump();
	EXPECT_EQ(seen["level"], 2);
	EXPECT_TRUE(seen["request"]) << "the first request asks for the size of the panel's own rectangle";
	EXPECT_TRUE(seen["cellsMatchBoard"]);
	EXPECT_TRUE(seen["interactable"]) << "the landed board takes input";
	EXPECT_EQ(seen["selected"].get<std::string>().size(), 3u);
	EXPECT_TRUE(seen["shot"]);
	EXPECT_TRUE(seen["clearedAfterRelease"]);
	EXPECT_EQ(seen["errors"], Json::array());
}

TEST_F(CrushGameBoardTest, FirstBoardTimeOutsGrowUpToTheCapThenTheFallbackStands) {
	Json seen = InChild([&] {
		Launch launch(folder, Scripted(99));
		// The six limits add up to 16 s, and with the overrun allowed below, 6 times 0.7 s, to
		// about 20 s. The rest of the 24 s lets the fallback board drop in.
		CrushGame* view = PlayFromHome(launch, 24.0);
		GridHandler* grid = view->gridHandler;
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		Json ran = Json::array();
		for (double seconds : scripted->Ran()) {
			ran.push_back(seconds);
		}
		return Json{{"ran", ran},
		            {"cols", grid->Cols()},
		            {"words", level->levelData->Words.size()},
		            {"cellsMatchBoard", Agrees(*grid, *level->levelSaveData->boardData)},
		            {"retried", launch.Logged("创建关卡[1]布局失败,正在重试(5)...")},
		            {"reported", launch.Logged("CreateBoardFallback")},
		            {"successEvent", FindEvent(launch, "AutoCreateGridLayout")}};
	});
	// The first attempt and the five retries: retry 1 again has 1 s, and each later one has a
	// second more, up to 5 s. A stalled attempt ends a little after its limit, hence the window of
	// 0.7 s.
	std::vector<double> limits{1, 1, 2, 3, 4, 5};
	// The loop below indexes by limits, so the number of attempts has to match first.
	ASSERT_EQ(seen["ran"].size(), limits.size()) << seen.dump();
	for (size_t i = 0; i < limits.size(); ++i) {
		EXPECT_GT(seen["ran"][i].get<double>(), limits[i]) << "attempt " << i;
		EXPECT_LT(seen["ran"][i].get<double>(), limits[i] + 0.7) << "attempt " << i;
	}
	EXPECT_TRUE(seen["retried"]);
	EXPECT_TRUE(seen["reported"]);
	EXPECT_EQ(seen["cols"], seen["words"]) << "the fallback stands one word per column";
	EXPECT_TRUE(seen["cellsMatchBoard"]);
	EXPECT_TRUE(seen["successEvent"].is_null()) << "a fallback is no retried success";
}

TEST_F(CrushGameBoardTest, ARetriedSuccessIsReportedWithItsLayoutAndADuplicateIsDropped) {
	Json seen = InChild([&] {
		Launch launch(folder, Scripted(2));
		CrushGame* view = PlayFromHome(launch, 8.0);
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		std::string before = Letters(*view->gridHandler);
		auto other = std::make_shared<BoardData>(*level->levelSaveData->boardData);
		// The copy's rows are turned over so that a wrongly accepted duplicate would change the
		// grid's letters; an equal board would leave no trace.
		std::reverse(other->board.begin(), other->board.end());
		// Both completion callbacks are handed a second board directly while the first one stands.
		// Each has its own guard and log line, so both are called.
		view->OnBoardCreated(other, 0);
		view->AfterBoardRenewed(other, 0);
		// Gives a board that slipped past a guard time to reach the grid before the letters are
		// compared.
		launch.Settle(1.0);
		const BoardData& board = *level->levelSaveData->boardData;
		return Json{{"event", FindEvent(launch, "AutoCreateGridLayout")},
		            {"layout", "R:" + std::to_string(board.rows) + ",C:" + std::to_string(board.cols)},
		            {"unchanged", Letters(*view->gridHandler) == before},
		            {"createGuard", launch.Logged("不可重复生成布局")},
		            {"renewGuard", launch.Logged("不可重复刷新布局")},
		            {"errors", ErrorLines(launch)}};
	});
	ASSERT_FALSE(seen["event"].is_null()) << seen.dump();
	EXPECT_EQ(seen["event"]["third"], "1");
	EXPECT_EQ(seen["event"]["remark"], "重试[2]次生成布局成功");
	EXPECT_EQ(seen["event"]["parameters"]["Layout"], seen["layout"]);
	EXPECT_TRUE(seen["createGuard"]);
	EXPECT_TRUE(seen["renewGuard"]);
	EXPECT_TRUE(seen["unchanged"]);
	EXPECT_EQ(seen["errors"], Json::array());
}

// A tool's regeneration, asked for the way the shuffle tool asks.
void RenewByTool(CrushGame& view) {
	std::shared_ptr<ActiveLevel> level = view.CurrentLevel();
	auto request = std::make_shared<CreateBoardEntity>();
	request->IsFirstTime = false;
	request->IsAutoCreate = false;
	request->LevelData = level->levelData;
	request->Words = BoardSizePolicy::OrderForFirstBoard(level->levelData->Words);
	BoardSize size = view.CalculateSize(*level->levelData, request->Words, false, 5, 5);
	request->Rows = size.rows;
	request->Cols = size.cols;
	// The callbacks run in later frames and hold a plain pointer, so the view must outlive the
	// request.
	CrushGame* self = &view;
	request->OnCompleted = [self](std::shared_ptr<BoardData> board, int retry) {
		self->AfterBoardRenewed(board, retry);
	};
	request->OnTimeOut = [self](std::shared_ptr<CreateBoardEntity> d) { self->AfterCreateBoardTimeOut(d); };
	request->OnFailed = [self](std::shared_ptr<CreateBoardEntity> d) { self->AfterCreateBoardFailed(d); };
	// The state of a tool in progress is set before the request goes out. The completion and
	// failure callbacks start from these flags, and the test checks that a failure clears busy and
	// shuffling again.
	view._CreateBoardIsBusy = true;
	view._HasNeedRenewBoard = true;
	view.gridHandler->SetIsShuffling(true);
	BoardCreator::CreateBoardAsync(request);
}

TEST_F(CrushGameBoardTest, AToolRegenerationGivesUpOnItsFirstFailureAndRetriesOnItsSecond) {
	Json seen = InChild([&] {
		Launch launch(folder, Scripted(0));
		CrushGame* view = PlayFromHome(launch, 5.0);
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		std::string before = Letters(*level->levelSaveData->boardData);
		// Stalls just the next attempt: with one attempt made so far the mark is 2, so the third
		// goes through again.
		scripted->StallUpTo(scripted->Attempts() + 1);
		RenewByTool(*view);
		launch.Settle(2.0);
		Json first{{"message", Pelkan::PopupManager::Instance()->CheckPopupIsActive("TopMessagePopup")},
		           {"unchanged", Letters(*level->levelSaveData->boardData) == before},
		           {"failedInLevel", view->_HasLayoutFailedInLevel},
		           {"busy", view->_CreateBoardIsBusy},
		           {"shuffling", view->gridHandler->IsShuffling()},
		           {"event", FindEvent(launch, "RenewGridLayoutFailedByTool")}};
		launch.Settle(4.0);
		// The same stall as before, but now _HasLayoutFailedInLevel is set from the first failure.
		// That is what turns giving up into a retry, and the retry lies past the stall mark, so it
		// succeeds and clears the flag.
		scripted->StallUpTo(scripted->Attempts() + 1);
		RenewByTool(*view);
		launch.Settle(6.0);
		// The cells, the board and the moving count have no expectation of their own; they are
		// there to be read in the dump when grid and board disagree.
		return Json{{"first", first},
		            {"retried", launch.Logged("刷新关卡[1]布局失败,正在重试(1)...")},
		            {"renewed", FindEvent(launch, "AutoRenewGridLayout")},
		            {"failedInLevel", view->_HasLayoutFailedInLevel},
		            {"cells", Letters(*view->gridHandler)},
		            {"board", Letters(*level->levelSaveData->boardData)},
		            {"moving", view->gridHandler->numTilesMoving},
		            {"cellsMatchBoard", Agrees(*view->gridHandler, *level->levelSaveData->boardData)}};
	});
	const Json& first = seen["first"];
	EXPECT_TRUE(first["message"]) << seen.dump();
	EXPECT_TRUE(first["unchanged"]);
	EXPECT_TRUE(first["failedInLevel"]);
	EXPECT_FALSE(first["busy"]);
	EXPECT_FALSE(first["shuffling"]);
	EXPECT_FALSE(first["event"].is_null());
	EXPECT_TRUE(seen["retried"]);
	ASSERT_FALSE(seen["renewed"].is_null());
	EXPECT_EQ(seen["renewed"]["remark"], "重试[1]次刷新布局成功");
	EXPECT_FALSE(seen["failedInLevel"]);
	EXPECT_TRUE(seen["cellsMatchBoard"]) << seen.dump();
}

} // namespace
} // namespace Gridwell
