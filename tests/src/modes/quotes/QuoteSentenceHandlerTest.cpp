#include "modes/quotes/QuoteSentenceHandler.h"

#include "data/settings/GameContext.h"
#include "modes/quotes/SentenceTile.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "play/sources/ActiveLevel.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Gridwell {
namespace {

// The board on a 1000-unit-wide panel of a headless canvas, over a quote level built in code.
class QuoteSentenceHandlerTest : public testing::Test {
protected:
	void SetUp() override {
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

	std::shared_ptr<ActiveLevel> Level(const std::string& sentence, const std::string& words) {
		data = std::make_shared<LevelData>(QuoteLevelData{sentence, words, "Someone"}, "1");
		auto level = std::make_shared<ActiveLevel>(GameCategory::Quotes, PlayMode::Normal);
		level->levelData = data;
		level->levelSaveData = std::make_shared<LevelSaveData>(*data);
		return level;
	}

	// The tiles in order: plain text, "[ ]" blank, "[?]" or "[Sho]" in focus, "[word]" found.
	std::string Show() const {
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

	Engine::App app{QuillTest::HeadlessOptions()};
	QuoteSentenceHandler* board = nullptr;
	std::shared_ptr<LevelData> data;
};

TEST_F(QuoteSentenceHandlerTest, ShowsTheQuotationWithTheFirstHiddenWordInFocus) {
	std::shared_ptr<ActiveLevel> level = Level("Life is ##, not a ##.", "short,race");
	board->Setup(level);
	EXPECT_EQ(Show(), "Life is [?] , not a [ ] . ");
	EXPECT_EQ(board->CurrentWord(), "SHORT");
	EXPECT_EQ(board->RowCount(), 1);

	// A hint revealed three letters of the current word.
	level->levelSaveData->letterHints["SHORT"] = 2;
	board->AfterUseTool();
	EXPECT_EQ(Show(), "Life is [sho] , not a [ ] . ");

	board->FoundWord("SHORT");
	level->levelSaveData->foundLevelWords.insert("SHORT");
	board->RenewCurrentWord(std::nullopt);
	app.RunFor(0.5);
	EXPECT_EQ(Show(), "Life is [short] , not a [?] . ");
	EXPECT_EQ(board->CurrentWord(), "RACE");
}

TEST_F(QuoteSentenceHandlerTest, AWordInTwoSlotsIsFocusedAtItsLastSlotAndFoundInBoth) {
	std::shared_ptr<ActiveLevel> level = Level("## and ## and ##", "salt,pepper,salt");
	level->levelSaveData->foundLevelWords.insert("PEPPER");
	board->Setup(level);
	EXPECT_EQ(Show(), "[ ] and [pepper] and [?] ");
	level->levelSaveData->foundLevelWords.insert("SALT");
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
	const size_t tiles = board->Tiles().size();
	board->Setup(Level("Short ##", "one"));
	EXPECT_EQ(board->RowCount(), 1);
	EXPECT_EQ(Show(), "Short [?] ");
	board->Setup(Level(sentence, "home"));
	EXPECT_EQ(board->Tiles().size(), tiles);
}

} // namespace
} // namespace Gridwell
