/*
 * Builds word lists from small levels and checks their layout, their stored state and how they
 * react. Setup picks a size class by letter count, places the words in rows and fills wordListDic
 * and wordLetterCells, which the lookups, hints and found-word calls then read. What was found or
 * hinted earlier comes from the level's save data, so a test writes it there before calling Setup.
 * The last test goes on through a real tap to a popup manager with a recording dictionary.
 */
#include "play/words/WordListHandler.h"

#include "WordWidgetsFixture.h"
#include "core/pages/PopupManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/grid/WordLetterTile.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace Gridwell::Testing {
namespace {

class WordListHandlerTest : public WordWidgetsFixture {
protected:
	// The row of each laid-out word, in the level's order, numbered from the top row.
	std::vector<int> RowsOf(WordListHandler* list, const ActiveLevel& level) {
		std::map<Engine::GameObject*, int> rows;
		std::vector<int> found;
		for (const std::string& word : level.levelData->Words) {
			Engine::GameObject* row = list->wordListDic.at(word)->gameObject()->Parent();
			// The size is read before the insertion, so a new row gets the next free number and a
			// known row keeps its own. Words in rows A, A, B give 0, 0, 1.
			rows.try_emplace(row, static_cast<int>(rows.size()));
			found.push_back(rows.at(row));
		}
		return found;
	}
};

TEST_F(WordListHandlerTest, TheSizeClassIsTheSmallestThatHoldsAllLettersElseTheLargest) {
	// Listed out of order, with two classes of the same count: the later one wins among equals.
	WordListHandler* list = MakeList(1000, {Size(30, 70), Size(10, 90), Size(20, 80), Size(20, 78)});
	const std::pair<int, int> cases[] = {{5, 90}, {10, 90}, {11, 78}, {20, 78}, {21, 70}, {30, 70}, {99, 70}};
	// One word of repeated letters sets the letter total exactly. 11 no longer fits the class of
	// 10 and takes the later class of 20, tile 78; 99 exceeds every class and takes the one for
	// 30, tile 70.
	for (const auto& [letters, tile] : cases) {
		auto level = Level({std::string(static_cast<size_t>(letters), 'A')});
		EXPECT_EQ(list->GetSize(*level->levelData).tileSizeToUse, tile) << letters << " letters";
	}
}

TEST_F(WordListHandlerTest, AWordOpensANewRowOnlyWhenItWouldPassTheAvailableWidth) {
	// Tiles of 10 with a letter spacing of 1: a three-letter word is 32 wide and needs 38 after another.
	struct Case {
		float width;
		std::optional<float> maxWidth;
		std::vector<std::string> words;
		std::vector<int> rows;
	};
	// AAA takes 3 * 10 + 2 = 32 and BBB adds 38, so 70 just fits and 69 does not. DD is 21 wide,
	// or 27 with its leading spacing. After CCC, counted as 38 at the start of its row, that makes
	// 65: it fits in 75 but not in 64.
	const Case cases[] = {
	    {70, {}, {"AAA", "BBB"}, {0, 0}},
	    {69, {}, {"AAA", "BBB"}, {0, 1}},
	    {500, 69, {"AAA", "BBB"}, {0, 1}},
	    {75, {}, {"AAA", "BBB", "CCC", "DD"}, {0, 0, 1, 1}},
	    // The first word of a later row still counts its leading spacing, so DD does not fit after CCC.
	    {64, {}, {"AAA", "BBB", "CCC", "DD"}, {0, 1, 2, 3}},
	};
	for (const Case& c : cases) {
		WordListHandler* list = MakeList(c.width, {Size(50, 10, 1, 5)});
		// The narrower limit decides: a list 500 wide with a maximum of 69 breaks the row just as
		// a list 69 wide does. It is set before Setup, which does the layout.
		if (c.maxWidth)
			list->maxWidth = *c.maxWidth;
		auto level = Level(c.words);
		list->Setup(*level);
		EXPECT_EQ(RowsOf(list, *level), c.rows) << c.width;
		Frame();
		// Rows stack downwards in the order they were opened.
		float above = 1e9f;
		for (const std::string& word : c.words) {
			const float y = Centre(list->wordListDic.at(word)->gameObject()->Parent()).y;
			// Equal heights are allowed because words may share a row.
			EXPECT_LE(y, above) << word;
			above = y;
		}
		// Each case builds its own list in the same place on the canvas, so the old one is removed
		// first.
		Engine::GameObject::Destroy(list->gameObject());
		Frame();
	}
}

// AAA needs 32 in a list of 20. It still gets the first row and all three tiles, and BB opens the
// next row, so no word of the level is lost.
TEST_F(WordListHandlerTest, AFirstWordWiderThanTheListIsLoggedAndLaidOutAnyway) {
	WordListHandler* list = MakeList(20, {Size(50, 10, 1, 5)});
	auto level = Level({"AAA", "BB"});
	list->Setup(*level);
	EXPECT_TRUE(Logged("The word \"AAA\" is to large to fit in the tileContainer using a size of 10"));
	EXPECT_EQ(RowsOf(list, *level), (std::vector<int>{0, 1}));
	EXPECT_EQ(list->GetLetterTiles("AAA").size(), 3u);
}

TEST_F(WordListHandlerTest, AReenteredLevelShowsFoundWordsAndHintedLettersWithoutTheHintAnimation) {
	WordListHandler* list = MakeList(1000);
	auto level = Level({"SEA", "SHELL"});
	level->levelSaveData->foundLevelWords.insert("SEA");
	// The stored value is the index of the last hinted letter, not a count: 2 shows letters 0, 1
	// and 2 of SHELL.
	level->levelSaveData->letterHints["SHELL"] = 2;
	list->Setup(*level);

	WordContainer* sea = list->wordListDic.at("SEA").Get();
	EXPECT_TRUE(sea->IsFound);
	EXPECT_TRUE(sea->foundWordContainer->ActiveSelf());
	EXPECT_EQ(sea->LettersContainerCG()->alpha, 0);
	WordContainer* shell = list->wordListDic.at("SHELL").Get();
	EXPECT_FALSE(shell->IsFound);
	EXPECT_FALSE(shell->foundWordContainer->ActiveSelf());
	EXPECT_EQ(shell->LettersContainerCG()->alpha, 1);

	std::vector<WordLetterTile*> tiles = list->GetLetterTiles("SHELL");
	ASSERT_EQ(tiles.size(), 5u);
	for (size_t i = 0; i < tiles.size(); ++i) {
		const bool hinted = i <= 2;
		EXPECT_EQ(tiles[i]->shownAsHint, hinted) << i;
		EXPECT_EQ(tiles[i]->letterTileObj->ActiveSelf(), hinted) << "letter " << i << " visible";
		// Restored hints show their letter without the glow.
		EXPECT_FALSE(tiles[i]->hintLetterParticle->ActiveSelf()) << "no hint glow for letter " << i;
		EXPECT_EQ(tiles[i]->LetterText()->text(), std::string(1, "SHELL"[i]));
		// The tile fills its 60-unit placeholder whatever its own size.
		EXPECT_FLOAT_EQ(tiles[i]->RectT()->sizeDelta().x * tiles[i]->transform()->LocalScale().x, 60);
	}
	for (WordLetterTile* tile : list->GetLetterTiles("SEA"))
		EXPECT_TRUE(tile->letterTileObj->ActiveSelf());
}

// The first level needs 17 letters in four words, the second only 7 in two. Going down to the
// small level and back up must leave the pool sizes as they were; a part that was not given back
// would force the pool to grow.
TEST_F(WordListHandlerTest, ANewSetupReusesThePooledPartsAndForgetsTheOldWords) {
	WordListHandler* list = MakeList(300, {Size(50, 40, 1, 5)});
	auto first = Level({"SEA", "SHELL", "SAND", "WAVES"});
	list->Setup(*first);
	const size_t tiles = list->lettersPool->poolObjects.size(), slots = list->wordStringPool->poolObjects.size(),
	             rows = list->rowPool->poolObjects.size();
	auto second = Level({"SUN", "TIDE"}, 13);
	list->Setup(*second);
	list->Setup(*first);
	EXPECT_EQ(list->lettersPool->poolObjects.size(), tiles);
	EXPECT_EQ(list->wordStringPool->poolObjects.size(), slots);
	EXPECT_EQ(list->rowPool->poolObjects.size(), rows);

	list->Setup(*second);
	EXPECT_EQ(list->wordListDic.size(), 2u);
	// Both maps must be emptied on a new Setup, or lookups would reach parts that now serve other
	// words.
	EXPECT_EQ(list->wordLetterCells.size(), 2u);
	EXPECT_TRUE(list->GetLetterTiles("SHELL").empty());
}

TEST_F(WordListHandlerTest, LookupsOfAWordNotLaidOutAnswerEmptyWithALogLineAndAddNothing) {
	WordListHandler* list = MakeList(1000);
	auto level = Level({"SEA", "SHELL"});
	list->Setup(*level);

	EXPECT_TRUE(list->GetLetterTiles("CRAB").empty());
	EXPECT_EQ(list->GetRectTransform("CRAB"), nullptr);
	EXPECT_EQ(list->GetPosition("CRAB"), std::nullopt);
	list->NotifyWordFound("CRAB");
	list->ShowLetterAsHint("CRAB", 0, nullptr);
	// SEA is laid out but has only letters 0 to 2, so the index is checked apart from the word.
	list->ShowLetterAsHint("SEA", 7, nullptr);
	for (const char* asked : {"GetLetterTiles", "GetRectTransform", "GetPosition", "NotifyWordFound"})
		EXPECT_TRUE(Logged(std::string(asked) + ": \"CRAB\"")) << asked;
	EXPECT_TRUE(Logged("\"SEA\" has no letter 7"));
	// Asking must not insert: a lookup through operator[] on a map would leave an empty entry for
	// CRAB behind.
	EXPECT_EQ(list->wordListDic.size(), 2u);
	EXPECT_EQ(list->wordLetterCells.size(), 2u);

	ASSERT_NE(list->GetRectTransform("SEA"), nullptr);
	EXPECT_EQ(list->GetPosition("SEA"), list->GetRectTransform("SEA")->anchoredPosition());
}

// IsFound changes at once, the picture later. After 0.5 s the letters still stand alone, at 0.75 s
// the plate is active but not yet opaque, and by 1.15 s it has fully replaced them. The delay must
// stay between 0.5 and 0.75 s for these checks to hold.
TEST_F(WordListHandlerTest, AFoundWordsPlateShowsAfterItsLettersHadTimeToFlyIn) {
	WordListHandler* list = MakeList(1000);
	auto level = Level({"SEA", "SHELL"});
	list->Setup(*level);
	WordContainer* slot = list->wordListDic.at("SEA").Get();
	list->NotifyWordFound("SEA");
	EXPECT_TRUE(slot->IsFound) << "at once";
	Run(0.5);
	EXPECT_FALSE(slot->foundWordContainer->ActiveSelf());
	EXPECT_EQ(slot->LettersContainerCG()->alpha, 1);
	Run(0.25);
	EXPECT_TRUE(slot->foundWordContainer->ActiveSelf());
	EXPECT_LT(slot->FoundWordContainerCG()->alpha, 1);
	Run(0.4);
	EXPECT_EQ(slot->FoundWordContainerCG()->alpha, 1);
	EXPECT_EQ(slot->LettersContainerCG()->alpha, 0);
	EXPECT_FLOAT_EQ(slot->foundWordContainer->GetTransform()->LocalScale().x, 1);
}

// A dictionary that records the words it was opened with.
class RecordingDictionary : public Pelkan::Popup {
public:
	// With no animation in or out, the popup needs no extra frames to open.
	RecordingDictionary() { animType = animOutType = AnimType::None; }
	std::string Id() const override { return "DictionaryPopup"; }
	void BeforeShow(const Engine::Args& inData) override {
		Pelkan::Popup::BeforeShow(inData);
		// Records only when the first argument is a list of strings. An opening with another
		// argument type leaves the record empty and fails the test.
		if (const auto* words = Engine::ArgAt<std::vector<std::string>>(inData, 0))
			opened.push_back(*words);
	}
	std::vector<std::vector<std::string>> opened;
};

TEST_F(WordListHandlerTest, TappingAFoundSlotOpensTheDictionaryOnItsWordAndAnUnfoundSlotDoesNot) {
	Engine::GameObject* popups = Engine::RectTransform::Create("Popups", canvasObject);
	auto* manager = popups->AddComponent<Pelkan::PopupManager>();
	Engine::GameObject* dictionaryObject = Engine::RectTransform::Create("Dictionary", popups);
	dictionaryObject->SetActive(false);
	auto* dictionary = dictionaryObject->AddComponent<RecordingDictionary>();
	// The popup is entered in the list before Initial runs, and its Id is the name under which the
	// dictionary is asked for.
	manager->popupInfos.push_back({dictionary});
	manager->Initial();

	WordListHandler* list = MakeList(1000);
	auto level = Level({"SEA", "SHELL"});
	level->levelSaveData->foundLevelWords.insert("SHELL");
	list->Setup(*level);
	Frames(2);

	Tap(Centre(list->wordListDic.at("SEA")->gameObject()));
	Frames(2);
	EXPECT_TRUE(dictionary->opened.empty()) << "an unfound word has nothing to look up";
	Tap(Centre(list->wordListDic.at("SHELL")->gameObject()));
	Frames(2);
	EXPECT_EQ(dictionary->opened, (std::vector<std::vector<std::string>>{{"SHELL"}}));
	EXPECT_TRUE(Logged("单词SHELL"));
}

} // namespace
} // namespace Gridwell::Testing
