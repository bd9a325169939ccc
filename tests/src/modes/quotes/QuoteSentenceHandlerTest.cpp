/*
 * Runs the quotation board on a headless canvas and reads its tiles back as one line of text after
 * each step. A test makes a level with Level, hands it to Setup, then changes the save data and
 * tells the board through FoundWord or AfterUseTool; the save data changes first, because the
 * board is expected to show the progress stored there. Time moves only when the test steps or runs
 * the app, so focus changes and flights are checked after a set stretch of simulated time. The
 * last test also renders an image and checks a pixel of it.
 */
#include "modes/quotes/QuoteSentenceHandler.h"

#include "core/framework/ObjPool.h"
#include "data/settings/GameContext.h"
#include "modes/quotes/SentenceTile.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UISystem.h"
#include "play/sources/ActiveLevel.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Gridwell {
namespace {

// The board on a 1000-unit-wide panel of a headless canvas, over a quote level built in code.
class QuoteSentenceHandlerTest : public testing::Test {
protected:
	void SetUp() override {
		// The UI and tween systems are installed before the board exists, and the tests later
		// drive both by running the app.
		Engine::UISystem::Install(app);
		Engine::Tweens::Install(app);
		Pelkan::Model::GameContext::Instance().SetGameAreaWidth(1080);
		Engine::GameObject* canvas = QuillTest::MakeCanvas();
		Engine::RectTransform* panel = QuillTest::Box("Panel", canvas, 40, 800, 1000, 400);
		Engine::GameObject* object = Engine::RectTransform::Create("Board", panel->gameObject());
		Engine::RectTransform::Of(object)->Stretch();
		board = object->AddComponent<QuoteSentenceHandler>();
		board->Initial();
		app.Step(0.016);
	}

	// Gives a level with fresh progress. The save data is built from the level data, so that comes
	// first. The fixture's data pointer moves to the new level on each call, while an earlier
	// level keeps its own share.
	std::shared_ptr<ActiveLevel> Level(const std::string& sentence, const std::string& words) {
		data = std::make_shared<LevelData>(QuoteLevelData{sentence, words, "Someone"}, "1");
		auto level = std::make_shared<ActiveLevel>(GameCategory::Quotes, PlayMode::Normal);
		level->levelData = data;
		level->levelSaveData = std::make_shared<LevelSaveData>(*data);
		return level;
	}

	// The tiles in order: plain text, "[ ]" blank, "[?]" or "[Sho]" in focus, "[word]" found.
	std::string Show() const {
		// Focus is asked before found, so a tile in focus shows its focus text whatever its found
		// state. Each tile adds a space after it, which is why the expected strings end with one.
		std::string text;
		for (SentenceTile* tile : board->Tiles()) {
			if (!tile->Data().IsAnswer) {
				text += tile->Data().DisplayText;
			} else if (tile->IsFocused()) {
				text += "[" + tile->FocusText() + "]";
			} else if (tile->IsFound()) {
				text += "[" + tile->Data().DisplayText + "]";
			} else {
				text += "[ ]";
			}
			text += " ";
		}
		return text;
	}

	// Declared before data and therefore destroyed after it.
	Engine::App app{QuillTest::HeadlessOptions()};
	QuoteSentenceHandler* board = nullptr;
	std::shared_ptr<LevelData> data;
};

TEST_F(QuoteSentenceHandlerTest, ShowsTheQuotationWithTheFirstHiddenWordInFocus) {
	std::shared_ptr<ActiveLevel> level = Level("Life is ##, not a ##.", "Short,race");
	board->Setup(level);
	EXPECT_EQ(Show(), "Life is [?] , not a [ ] . ");
	// Words are looked up in capitals, while the tiles show them as the level spells them.
	EXPECT_EQ(board->CurrentWord(), "SHORT");
	EXPECT_EQ(board->RowCount(), 1);
	SentenceTile* focused = board->TileOf("SHORT");
	// The focused tile is marked by its background as long as no letter is revealed, and by its
	// underline once one is; the two are not on together.
	EXPECT_TRUE(focused->selectedBackground->ActiveSelf());
	EXPECT_FALSE(focused->selectedUnderLine->ActiveSelf());

	// A hint revealed three letters of the current word: they show as written, underlined.
	level->levelSaveData->letterHints["SHORT"] = 2;
	// letterHints holds the index of the last revealed letter, counted from 0, so 2 stands for
	// three letters.
	board->AfterUseTool();
	EXPECT_EQ(Show(), "Life is [Sho] , not a [ ] . ");
	EXPECT_TRUE(focused->selectedUnderLine->ActiveSelf());
	EXPECT_FALSE(focused->selectedBackground->ActiveSelf());
	// A board set up again over the same state shows them at once.
	board->Setup(level);
	EXPECT_EQ(Show(), "Life is [Sho] , not a [ ] . ");

	level->levelSaveData->foundLevelWords.insert("SHORT");
	board->FoundWord("SHORT");
	// The focus moves on during this half second, so the new state is read only after it.
	app.RunFor(0.5);
	EXPECT_EQ(Show(), "Life is [Short] , not a [?] . ");
	EXPECT_EQ(board->CurrentWord(), "RACE");
}

TEST_F(QuoteSentenceHandlerTest, TheFocusSkipsWordsFoundOutOfOrder) {
	std::shared_ptr<ActiveLevel> level = Level("## ## ## ##", "one,two,three,four");
	board->Setup(level);
	auto find = [&](const std::string& word) {
		level->levelSaveData->foundLevelWords.insert(word);
		board->FoundWord(word);
		app.RunFor(0.5);
	};
	// Finding THREE leaves the focus on ONE, the first open word. Once ONE and TWO are found, the
	// focus passes over THREE and lands on FOUR.
	find("THREE");
	EXPECT_EQ(Show(), "[?] [ ] [three] [ ] ");
	EXPECT_EQ(board->CurrentWord(), "ONE");
	find("ONE");
	EXPECT_EQ(board->CurrentWord(), "TWO");
	find("TWO");
	EXPECT_EQ(Show(), "[one] [two] [three] [?] ");
	EXPECT_EQ(board->CurrentWord(), "FOUR");
}

TEST_F(QuoteSentenceHandlerTest, AHintFlightRunsItsEndAndGivesTheParticlesBack) {
	std::shared_ptr<ActiveLevel> level = Level("A ## day", "fine");
	board->Setup(level);
	Engine::GameObject* container = Engine::RectTransform::Create("particles");
	Pelkan::ObjPool particles([](Engine::GameObject* parent) { return Engine::RectTransform::Create("bulb", parent); },
	                          2, container->GetTransform());
	Engine::GameObject* burst = particles.GetObject(board->transform());
	Engine::GameObject* moving = particles.GetObject(board->transform());
	// Switched off here so that the later check proves the flight itself turned it on.
	burst->SetActive(false);
	int completed = 0;
	board->HintLetterAnim("FINE", burst, moving, [&] { ++completed; });
	// The callback falls between 0.3 and 0.5 seconds. By 1.1 seconds both particles are off and
	// the moving one is back under the pool's container.
	app.RunFor(0.3);
	EXPECT_EQ(completed, 0);
	app.RunFor(0.2);
	EXPECT_EQ(completed, 1);
	EXPECT_TRUE(burst->ActiveSelf());
	app.RunFor(0.6);
	EXPECT_FALSE(burst->ActiveSelf());
	EXPECT_FALSE(moving->ActiveSelf());
	EXPECT_EQ(moving->GetTransform()->Parent(), container->GetTransform());
	// A word without a tile runs nothing.
	board->HintLetterAnim("NONE", nullptr, nullptr, [&] { ++completed; });
	// A full second passes without a second callback, and the null particles are accepted because
	// there is no tile to fly to.
	app.RunFor(1);
	EXPECT_EQ(completed, 1);
}

TEST_F(QuoteSentenceHandlerTest, AWordInTwoSlotsIsFocusedAtItsLastSlotAndFoundInBoth) {
	std::shared_ptr<ActiveLevel> level = Level("## and ## and ##", "salt,pepper,salt");
	// With PEPPER found, only SALT is open. Its first slot stays blank and its last slot takes the
	// focus.
	level->levelSaveData->foundLevelWords.insert("PEPPER");
	board->Setup(level);
	EXPECT_EQ(Show(), "[ ] and [pepper] and [?] ");
	level->levelSaveData->foundLevelWords.insert("SALT");
	// One call fills both slots. No word is left after it, so the current word is empty and there
	// are no selected letters.
	board->FoundWord("SALT");
	app.RunFor(0.5);
	EXPECT_EQ(Show(), "[salt] and [pepper] and [salt] ");
	EXPECT_EQ(board->CurrentWord(), "");
	EXPECT_EQ(board->GetSelectedLetters(), std::nullopt);
}

TEST_F(QuoteSentenceHandlerTest, LongQuotationsWrapAndASecondSetupReusesTheTiles) {
	const std::string sentence = "The quick brown fox jumps over the lazy dog and runs far away from ## in the night";
	board->Setup(Level(sentence, "home"));
	EXPECT_GT(board->RowCount(), 1);
	// The count is compared after a short quotation has come between, so tiles from one setup must
	// neither pile up nor go missing in the next.
	const size_t tiles = board->Tiles().size();
	board->Setup(Level("Short ##", "one"));
	EXPECT_EQ(board->RowCount(), 1);
	EXPECT_EQ(Show(), "Short [?] ");
	board->Setup(Level(sentence, "home"));
	EXPECT_EQ(board->Tiles().size(), tiles);
}

TEST_F(QuoteSentenceHandlerTest, RendersFoundWordsAndTheRevealedLettersUnderlined) {
	app.background = Engine::Color{0.93f, 0.94f, 0.97f, 1};
	std::shared_ptr<ActiveLevel> level =
	    Level("Life is not a ##, it is a ## with ## on the way.", "race,Journey,friends");
	level->levelSaveData->foundLevelWords.insert("RACE");
	// Index 1 reveals two letters, so the tile shows Jo.
	level->levelSaveData->letterHints["JOURNEY"] = 1;
	board->Setup(level);
	app.Step(0.016);
	const std::filesystem::path folder = QuillTest::TestFolderFor("quill-sentence-");
	std::filesystem::create_directories(folder);
	const std::filesystem::path shot = folder / "sentence-board.png";
	// The pixel check below reads this image, so the test stops if it was not written.
	ASSERT_TRUE(QuillTest::Shoot(app, shot));
	// The focused word's underline runs along the bottom of its tile in the focus colour.
	SentenceTile* focused = board->TileOf("JOURNEY");
	EXPECT_EQ(focused->FocusText(), "Jo");
	const Engine::RectF area = focused->RectT()->rect();
	const std::array<int, 3> underline =
	    QuillTest::PixelAt(shot, focused->RectT()->LocalToScreenPoint({area.x + area.width / 2, area.y + 6}));
	// The background has a red part of about 237 and a blue part of about 247, so red above 200
	// alone would also accept bare background. Blue below 150 is what proves the underline was
	// drawn.
	EXPECT_GT(underline[0], 200);
	EXPECT_LT(underline[2], 150);
	std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Gridwell
