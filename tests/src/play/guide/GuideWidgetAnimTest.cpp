/*
 * Checks the two animated guides that point at words on a grid: a finger gliding over one word and
 * a spyglass passing over cells to reveal clues. The cell order both depend on is tested first,
 * without a grid. The other tests show a board, start a guide and play frames, then read the
 * guide's position, the state of the tiles and the callbacks. Frame counts are tied to the length
 * of the animations, so a change in their timing moves the points at which these checks hold.
 */
#include "../grid/GridFixture.h"
#include "platform/base/Console.h"
#include "play/guide/DailyPuzzleGuideWidget.h"
#include "play/guide/FirstLevelGuideWidget.h"

namespace Gridwell {
namespace {

using Testing::Board;

TEST(GuideWidgetCells, APlacedWordsCellsRunFromItsStartOrBackToItWhenReversed) {
	struct Case {
		SelectableWord word;
		std::vector<CellPos> cells;
	};
	// The start is the lowest row or column even for a reversed word. EMU starts at row 1 and
	// covers rows 1 to 3, so reversed it is listed from row 3 down to row 1.
	for (const Case& c : std::vector<Case>{
	         {SelectableWord{"CAT", 2, 1, false, false}, {{2, 1}, {2, 2}, {2, 3}}},
	         {SelectableWord{"CAT", 2, 1, false, true}, {{2, 3}, {2, 2}, {2, 1}}},
	         {SelectableWord{"DOGS", 0, 4, true, false}, {{0, 4}, {1, 4}, {2, 4}, {3, 4}}},
	         {SelectableWord{"EMU", 1, 0, true, true}, {{3, 0}, {2, 0}, {1, 0}}},
	     })
		EXPECT_EQ(GuideWidgetAnim::GetSelectableWordCellPos(c.word), c.cells)
		    << c.word.word << (c.word.isReversed ? " reversed" : "");
}

class GuideWidgetAnimTest : public Testing::GridFixture {
protected:
	void SetUp() override {
		// The canvas and the grid that both guides are built on come from the base set-up, so it
		// has to run first.
		GridFixture::SetUp();
		overlay = Engine::GameObject::Create("Overlay");
		finger = GuideWidgetAnim::Build<FirstLevelGuideWidget>(canvasObject, "Finger", grid, overlay);
		daily = GuideWidgetAnim::Build<DailyPuzzleGuideWidget>(canvasObject, "Daily", grid, overlay);
	}

	GridLetterTile* Tile(int row, int col) { return grid->GetLetterTiles({{row, col}}).front(); }

	Engine::GameObject* overlay = nullptr;
	FirstLevelGuideWidget* finger = nullptr;
	DailyPuzzleGuideWidget* daily = nullptr;
};

TEST_F(GuideWidgetAnimTest, TheFingerGlidesOverItsWordOnlyAndAnUnknownWordOnlyLogs) {
	Show(Board({"CATX", "DOGS"}));
	// With all tiles closed and masked beforehand, any open tile below must have been opened by
	// the guide.
	grid->SetAllTileInteractable(false);
	grid->SetAllTileMask(true);
	const std::vector<SelectableWord> words = {{"CAT", 1, 0, false, false}};
	Engine::Console::Capture capture;
	finger->Show("EMU", words);
	Frames(3);
	// The count is still one after three frames: the missing word is logged once, not on each
	// frame.
	EXPECT_EQ(capture.Count("手指提示单词的引导动画找不到引导单词"), 1u);
	EXPECT_TRUE(finger->gridLetterTileList.empty());

	finger->Show("CAT", words);
	Frames(2);
	ASSERT_EQ(finger->gridLetterTileList.size(), 3u);
	for (int col = 0; col < 3; ++col) {
		EXPECT_TRUE(Tile(1, col)->IsInteractable()) << col;
		EXPECT_FALSE(Tile(1, col)->backgroundMask->gameObject()->ActiveSelf()) << col;
	}
	EXPECT_FALSE(Tile(1, 3)->IsInteractable()) << "the rest of the board stays closed";
	// Half a second's pause, then from the first tile to the last in a second, over and over.
	Frames(40);
	const float start = finger->transform()->Position().x;
	EXPECT_NEAR(start, Tile(1, 0)->transform()->Position().x, 1);
	Frames(66);
	EXPECT_NEAR(finger->transform()->Position().x, Tile(1, 2)->transform()->Position().x, 1);
	// A cycle is 1.8 s: the next one stands on the first tile again before it moves.
	Frames(35);
	EXPECT_NEAR(finger->transform()->Position().x, start, 1) << "the next cycle starts over";
	finger->Hide();
	EXPECT_FALSE(finger->gameObject()->ActiveSelf());
}

TEST_F(GuideWidgetAnimTest, TheSpyglassRevealsOnlyClueTilesStillInPlaceAndAnEmptyPassEndsSilently) {
	Show(Board({"SHE.", "ABC.", "XYZ."}));
	int callbacks = 0;
	daily->ShowSpyglassAnim(
	    {}, {}, false, false, [&] { ++callbacks; }, 0);
	Frames(120);
	EXPECT_EQ(callbacks, 0) << "no cells, no callback";

	// The S and the E are clues; the E's column is crushed while the glass is on its way.
	daily->ShowSpyglassAnim(
	    {{2, 0}, {2, 1}, {2, 2}}, {{2, 0}, {2, 2}}, true, false, [&] { ++callbacks; }, 0);
	Frames(10);
	// All of column 2 goes, and column 3 is blank, so no tile takes the place of the E. The clue
	// at (2, 2) then has nothing to reveal, but the pass still finishes with its callback.
	grid->NotifyWordFound({{0, 2}, {1, 2}, {2, 2}});
	Frames(150);
	EXPECT_EQ(callbacks, 1);
	EXPECT_TRUE(Tile(2, 0)->IsHintDisplayed());
	for (const auto& row : grid->grid)
		for (const GridCell& cell : row)
			if (cell.letterTile && !(cell.row == 2 && cell.col == 0)) {
				EXPECT_FALSE(cell.letterTile->IsHintDisplayed()) << cell.TileName();
			}

	// Without clues the glass wobbles and still ends.
	daily->ShowSpyglassAnim(
	    {{1, 0}, {1, 1}}, {}, false, false, [&] { ++callbacks; }, 0);
	Frames(150);
	EXPECT_EQ(callbacks, 2);
	daily->Hide(false, true);
	EXPECT_FALSE(daily->gameObject()->ActiveSelf());
	EXPECT_FALSE(overlay->ActiveSelf());
}

} // namespace
} // namespace Gridwell
