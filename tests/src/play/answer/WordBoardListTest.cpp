/*
 * Checks the answer board's layout, reveals, hints, coin payments, taps and focus on a headless
 * canvas. The fixture builds the board and replaces its coin callbacks with recorders; SetupWords
 * then lays out a level, and tests drive the board and step the app to let tweens run. Cell state
 * changes at once on a direct reveal, while scale and colour follow over later frames, so many
 * checks depend on how much time has been run. Cells must be looked up again after another
 * SetupWords, since it lays the board out anew.
 */
#include "play/answer/WordBoardList.h"

#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "play/answer/WordBoardCell.h"
#include "play/sources/ActiveLevel.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using State = WordBoardCell::State;

// An answer board in the middle of a headless canvas with a wallet of its own: every credit and every
// coin flight is recorded.
class WordBoardListTest : public testing::Test, protected QuillTest::HeadlessUi {
protected:
	void SetUp() override {
		QuillTest::ResetPointer();
		// Order matters: the UI and tween systems are installed on the App before any canvas or
		// board exists, and the coin callbacks are in place before Initialize.
		app = std::make_unique<Engine::App>(QuillTest::HeadlessOptions());
		Engine::UISystem::Install(*app);
		Engine::Tweens::Install(*app);
		canvasObject = QuillTest::MakeCanvas();
		Engine::GameObject* object = Engine::RectTransform::Create("WordBoard", canvasObject);
		board = object->AddComponent<WordBoardList>();
		board->coins.Balance = [this] { return balance; };
		// The balance is raised here, so later flights start from the new amount. The two flags
		// are checked on every credit: the board asks for the sound but leaves the shown counter
		// to the flight.
		board->coins.GiveCoins = [this](int amount, bool renewToUI, bool playAudio) {
			balance += amount;
			credits.push_back(amount);
			EXPECT_FALSE(renewToUI);
			EXPECT_TRUE(playAudio);
		};
		// Keeps just the number of rects, because the pointers belong to cells that a later layout
		// may drop.
		board->coins.AnimateCoins = [this](int from, int to, const std::vector<Engine::RectTransform*>& rects) {
			flights.push_back({from, to, static_cast<int>(rects.size())});
		};
		board->Initialize();
		Frame();
	}
	void TearDown() override {
		QuillTest::ResetPointer();
		app.reset();
	}

	void SetupWords(std::vector<std::string> words) {
		// Joined with commas because the level data takes its answer words as a single string.
		std::string joined;
		for (const std::string& word : words) {
			joined += (joined.empty() ? "" : ",") + word;
		}
		auto data = std::make_shared<LevelData>(QuoteLevelData{"##", joined, "Someone"}, "1");
		level = std::make_shared<ActiveLevel>(GameCategory::Quotes, PlayMode::Normal);
		level->levelData = data;
		level->levelSaveData = std::make_shared<LevelSaveData>(*data);
		board->Setup(level);
		Frame();
	}
	// Words in each shown column.
	std::vector<int> Columns() const {
		std::vector<int> columns;
		for (Engine::GameObject* column : board->boardContainer->gameObject()->Children()) {
			// Hidden columns are skipped, so what is counted is the layout on show.
			if (column->ActiveSelf()) {
				columns.push_back(static_cast<int>(column->Children().size()));
			}
		}
		return columns;
	}
	// The index is not checked, so the word must be on the board and long enough.
	WordBoardCell* Cell(const std::string& word, int index) { return board->GetWordGridCells(word)[index]; }
	// Gives the cell a coin, as a host would.
	static void GiveCoin(WordBoardCell* cell) {
		// The flag and the visible coin are separate, and a cell that really has a coin needs
		// both.
		cell->HasCoin = true;
		cell->coinObject->SetActive(true);
	}

	struct Flight {
		int from, to, rects;
		bool operator==(const Flight&) const = default;
	};

	WordBoardList* board = nullptr;
	std::shared_ptr<ActiveLevel> level;
	int balance = 100;
	std::vector<int> credits;
	std::vector<Flight> flights;
};

std::vector<std::string> Words(int count) {
	std::vector<std::string> words;
	for (int i = 0; i < count; ++i) {
		// Gives distinct words of equal length: 0 is WAA, 25 is WAZ and 26 is WBA.
		words.push_back(std::string("W") + static_cast<char>('A' + i / 26) + static_cast<char>('A' + i % 26));
	}
	return words;
}

// Extra words go to the leading columns, one each: 11 words in three columns are 3 each with 2
// left over, giving 4, 4, 3, and 16 words give 6, 5, 5.
TEST_F(WordBoardListTest, WordsSplitIntoColumnsTheFirstOnesTakingTheRest) {
	struct Case {
		int words;
		std::vector<int> columns;
	};
	for (const Case& item : std::vector<Case>{{7, {4, 3}}, {11, {4, 4, 3}}, {16, {6, 5, 5}}, {3, {3}}, {0, {}}}) {
		SetupWords(Words(item.words));
		EXPECT_EQ(Columns(), item.columns) << item.words << " words";
		// The split is also asked for directly, so the computed numbers and the columns really
		// built are held to the same answer.
		EXPECT_EQ(board->ColumnSplit(item.words), item.columns) << item.words << " words";
	}
	// The last layout's words are all there, each a row of blank cells with its letters.
	SetupWords({"CAT", "HORSE"});
	ASSERT_EQ(board->GetWordGridCells("HORSE").size(), 5u);
	EXPECT_EQ(Cell("HORSE", 4)->letterText->text(), "E");
	EXPECT_EQ(Cell("HORSE", 4)->CurrentState(), State::Blank);
	EXPECT_FLOAT_EQ(Cell("HORSE", 4)->letterText->color().a, 0) << "a blank cell hides its letter";
	EXPECT_TRUE(board->GetWordGridCells("DOG").empty());
}

TEST_F(WordBoardListTest, AHintedCellPaysItsCoinOnceAndOnlyItsPlateAndColourChangeLater) {
	SetupWords({"CAT"});
	GiveCoin(Cell("CAT", 0));
	GiveCoin(Cell("CAT", 1));
	board->ShowLetterForHint("CAT", 1);
	EXPECT_EQ(Cell("CAT", 1)->CurrentState(), State::Hint);
	EXPECT_FALSE(Cell("CAT", 1)->coinObject->ActiveSelf());
	EXPECT_EQ(credits, std::vector<int>{1});
	// Lets the hint's own animation finish, so the scales measured next come from ShowWord alone.
	app->RunFor(0.5);

	board->ShowWord("CAT", false);
	// Three frames fall inside the reveal animation, when a newly shown letter is still below full
	// size.
	Frames(3);
	// The hinted letter keeps its size and moves from the hint colour to the found one; the blank ones grow.
	EXPECT_FLOAT_EQ(Cell("CAT", 1)->letterText->transform()->LocalScale().x, 1);
	EXPECT_LT(Cell("CAT", 0)->letterText->transform()->LocalScale().x, 1);
	app->RunFor(0.5);
	for (int i = 0; i < 3; ++i) {
		EXPECT_EQ(Cell("CAT", i)->CurrentState(), State::Found) << i;
		EXPECT_FLOAT_EQ(Cell("CAT", i)->letterText->transform()->LocalScale().x, 1) << i;
		EXPECT_TRUE(Cell("CAT", i)->letterBackground->gameObject()->ActiveSelf()) << i;
	}
	EXPECT_EQ(credits, (std::vector<int>{1, 1})) << "the hinted cell's coin was paid once";
	// Each flight starts where the last one ended: 100 to 101 for the hint, then 101 to 102 for
	// the first cell, with one coin rect apiece.
	EXPECT_EQ(flights, (std::vector<Flight>{{100, 101, 1}, {101, 102, 1}}));
}

TEST_F(WordBoardListTest, AFoundCellIgnoresHintsAndAHintWithoutACoinCounterPaysNothing) {
	SetupWords({"CAT", "DOG"});
	// The coin is paid by ShowWord, so the hint that follows has neither a state to change nor a
	// coin to pay.
	GiveCoin(Cell("CAT", 2));
	board->ShowWord("CAT", false);
	EXPECT_EQ(credits, std::vector<int>{1});
	board->ShowLetterForHint("CAT", 2);
	EXPECT_EQ(Cell("CAT", 2)->CurrentState(), State::Found);
	EXPECT_EQ(credits, std::vector<int>{1});
	// Out of range or not on the board: nothing happens.
	board->ShowLetterForHint("CAT", 3);
	board->ShowLetterForHint("EMU", 0);

	// With no flight callback the cell still turns to Hint, but the coin is not credited: the list
	// keeps its single entry from CAT.
	board->coins.AnimateCoins = nullptr;
	GiveCoin(Cell("DOG", 0));
	board->ShowLetterForHint("DOG", 0);
	EXPECT_EQ(Cell("DOG", 0)->CurrentState(), State::Hint);
	EXPECT_EQ(credits, std::vector<int>{1});
}

TEST_F(WordBoardListTest, ARevealFromASelectionWaitsForTheFlightAndPaysAfterIt) {
	SetupWords({"OWL"});
	GiveCoin(Cell("OWL", 0));
	// The handler stores the reveal callbacks instead of running them, which plays a flight that
	// has not landed yet.
	std::vector<std::function<void()>> reveals;
	std::vector<int> indices;
	const uint64_t token = Pelkan::EventManager::Instance().RegisterEventHandler(
	    Pelkan::EventId::FindWordAnim(), [&](const Engine::Args& args) {
		    // any_cast needs the exact stored type, so the event must carry an int index second
		    // and a std::function<void()> third.
		    indices.push_back(std::any_cast<int>(args[1]));
		    reveals.push_back(std::any_cast<std::function<void()>>(args[2]));
	    });
	board->ShowWord("OWL", true);
	// Removed straight after the call, because the handler refers to locals of this test and the
	// event manager is a singleton. The events have already been raised by then, as the indices
	// below show.
	Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::FindWordAnim(), token);
	EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
	EXPECT_EQ(Cell("OWL", 0)->CurrentState(), State::Blank) << "the flight has not landed";
	EXPECT_TRUE(credits.empty());
	// The coin is paid by elapsed time and not by the reveal: it is credited here although no
	// stored callback has run.
	app->RunFor(0.25);
	EXPECT_EQ(credits, std::vector<int>{1});
	for (auto& reveal : reveals) {
		reveal();
	}
	EXPECT_EQ(Cell("OWL", 2)->CurrentState(), State::Found);
}

TEST_F(WordBoardListTest, ATapOnACellReachesTheBoardsHookWithItsPlace) {
	std::vector<std::pair<int, int>> taps;
	board->OnWordBoardCellClicked = [&](int row, int col) { taps.emplace_back(row, col); };
	SetupWords({"CAT", "HORSE"});
	// Gives the layout time to settle, since the taps are aimed at the cells' screen positions.
	Frames(2);
	Tap(Cell("HORSE", 2)->RectT()->LocalToScreenPoint({0, 0}));
	Tap(Cell("CAT", 0)->RectT()->LocalToScreenPoint({0, 0}));
	// The row is the word's place in the list and the column the letter's place in the word, so
	// the third letter of HORSE is {1, 2}.
	EXPECT_EQ(taps, (std::vector<std::pair<int, int>>{{1, 2}, {0, 0}}));
}

TEST_F(WordBoardListTest, FocusLightsTheWordInPlayAndTheNextWordToFillGlows) {
	SetupWords({"CAT", "DOG", "EMU"});
	// CAT is found first, so that it can be masked below like any word out of focus and passed
	// over when the next word to fill is chosen.
	board->ShowWord("CAT", false, false, false);
	board->SetLight({"CAT", "DOG", "EMU"}, "DOG");
	EXPECT_TRUE(Cell("DOG", 0)->edgeContainer->ActiveSelf());
	EXPECT_TRUE(Cell("EMU", 0)->mask->ActiveSelf());
	EXPECT_TRUE(Cell("CAT", 0)->mask->ActiveSelf());

	// CAT is already found, so the first word in the list with blanks left is DOG.
	EXPECT_EQ(board->GetLastWordCells({"CAT", "DOG", "EMU"}).front(), Cell("DOG", 0));
	// The flag is static and shared by all cells, so it is raised just around SetNormal and
	// lowered at once; left up, it would carry over into other tests.
	WordBoardCell::lastWordFlag = true;
	board->SetNormal({"CAT", "DOG", "EMU"});
	WordBoardCell::lastWordFlag = false;
	EXPECT_FALSE(Cell("EMU", 0)->mask->ActiveSelf());
	EXPECT_TRUE(Cell("DOG", 2)->GlowRunning());
	EXPECT_FALSE(Cell("EMU", 0)->GlowRunning());
	// Runs past the 0.5 s wait and into the glow, so the scale is above zero when it is read.
	app->RunFor(0.9);
	EXPECT_GT(Cell("DOG", 0)->animRect->LocalScale().x, 0) << "the first letter glows after 0.5 s";
	// Clearing must also bring the scale back to 0, or a glow stopped midway would stay visible.
	Cell("DOG", 0)->ClearLightInLastWord();
	EXPECT_FALSE(Cell("DOG", 0)->GlowRunning());
	EXPECT_FLOAT_EQ(Cell("DOG", 0)->animRect->LocalScale().x, 0);
}

TEST_F(WordBoardListTest, RendersItsColumnsOfCellsWithFoundAndHintedLetters) {
	app->background = Engine::Color{0.1f, 0.12f, 0.2f, 1};
	// Seven words split 4 and 3, so the second column starts with HINT.
	SetupWords({"QUOTE", "WHEEL", "BOARD", "CELL", "HINT", "COIN", "WORD"});
	GiveCoin(Cell("COIN", 1));
	board->ShowWord("WHEEL", false);
	board->ShowLetterForHint("BOARD", 0);
	board->SetLight({"QUOTE", "WHEEL", "BOARD", "CELL", "HINT", "COIN", "WORD"}, "BOARD");
	// The reveal, hint and focus tweens have to finish before the picture is taken, or the sampled
	// colours would be in between.
	app->RunFor(0.5);
	const std::filesystem::path folder = QuillTest::TestFolderFor("quill-answer-");
	std::filesystem::create_directories(folder);
	const std::filesystem::path shot = folder / "answer-board.png";
	ASSERT_TRUE(QuillTest::Shoot(*app, shot));
	// Two columns side by side: QUOTE heads the first, HINT the second, on the same line.
	const Engine::Vector2 quote = Cell("QUOTE", 0)->RectT()->LocalToScreenPoint({0, 0});
	const Engine::Vector2 hint = Cell("HINT", 0)->RectT()->LocalToScreenPoint({0, 0});
	EXPECT_NEAR(quote.y, hint.y, 0.5);
	EXPECT_GT(hint.x, quote.x + 4 * 96);
	// A blank cell shows its face near its left edge: bright in the word in focus, dimmed in the others,
	// and either way not the background.
	auto faceOf = [&](WordBoardCell* cell) {
		const Engine::RectF area = cell->RectT()->rect();
		const std::array<int, 3> rgb =
		    QuillTest::PixelAt(shot, cell->RectT()->LocalToScreenPoint({area.x + 12, area.y + area.height / 2}));
		return rgb[0] + rgb[1] + rgb[2];
	};
	const std::array<int, 3> away = QuillTest::PixelAt(shot, {20, 20});
	// BOARD is sampled at its third cell because its first was hinted and is no longer blank. The
	// margins of 60 and 30 keep small rendering differences from deciding the result.
	EXPECT_GT(faceOf(Cell("BOARD", 2)), faceOf(Cell("CELL", 0)) + 60);
	EXPECT_GT(faceOf(Cell("CELL", 0)), away[0] + away[1] + away[2] + 30);
	std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Gridwell
