/*
 * Checks how single letter tiles look and move, apart from any board: sprites, hint particles,
 * shakes, twists and the fade of a revealed letter. Tiles are made from the same templates the
 * tunables name, placed on the fixture's canvas and given a letter. A test then calls one effect,
 * lets some frames pass and reads the sprite, the active objects or the position. Checks made
 * before the frames run see the state at the call, those after it see where the animation has got
 * to.
 */
#include "GridFixture.h"
#include "platform/ui/Text.h"
#include "play/grid/WordLetterTile.h"

namespace Gridwell::Testing {
namespace {

class LetterTileTest : public GridFixture {
protected:
	GridLetterTile* Tile(char16_t letter) {
		Engine::GameObject* object = Engine::Resources::Instantiate(TileTunables::GRID_TILE_TEMPLATE, canvasObject);
		auto* tile = object->GetComponent<GridLetterTile>();
		tile->Setup(letter);
		return tile;
	}

	WordLetterTile* WordTile(char16_t letter) {
		Engine::GameObject* object = Engine::Resources::Instantiate(TileTunables::WORD_TILE_TEMPLATE, canvasObject);
		auto* tile = object->GetComponent<WordLetterTile>();
		tile->Setup(letter);
		return tile;
	}

	// Plays one frame for each sixtieth of a second asked for.
	void Run(double seconds) {
		for (double t = 0; t < seconds; t += 1.0 / 60) {
			Frame();
		}
	}
};

TEST_F(LetterTileTest, BackgroundFollowsSelectionHintAndTheme) {
	GridLetterTile* tile = Tile(u'A');
	struct Step {
		const char* what;
		std::function<void()> act;
		std::string sprite;
		bool glow;
	};
	// Each step starts from the look the last one left, so their order matters. The theme change
	// puts the tile back to the normal sprite of theme Two, and the selected look returns with the
	// next SetSelected. The glow follows the hint, not the selection.
	const Step steps[] = {
	    {"fresh", [] {}, "one:GridTileNormal", false},
	    {"hinted", [&] { tile->ShowHint(false, nullptr); }, "one:GridTileHint", true},
	    {"hinted, selected", [&] { tile->SetSelected(true, true); }, "one:GridTileSelected", true},
	    {"hinted, deselected", [&] { tile->SetSelected(false, false); }, "one:GridTileHint", true},
	    {"hint hidden", [&] { tile->HideHint(); }, "one:GridTileNormal", false},
	    {"selected", [&] { tile->SetSelected(true, false); }, "one:GridTileSelected", false},
	    {"theme changed while selected", [&] { themes->SetActiveTheme("Two", false); }, "two:GridTileNormal", false},
	    {"selected again", [&] { tile->SetSelected(true, false); }, "two:GridTileSelected", false},
	};
	for (const Step& step : steps) {
		step.act();
		Frame();
		EXPECT_EQ(SpriteName(tile), step.sprite) << step.what;
		EXPECT_EQ(tile->searchStayParticle->ActiveSelf(), step.glow) << step.what;
	}
}

TEST_F(LetterTileTest, ANullLetterLeavesABlankTile) {
	GridLetterTile* grid = Tile(0);
	EXPECT_FALSE(grid->letterTileObj->ActiveSelf());
	WordLetterTile* word = WordTile(0);
	EXPECT_FALSE(word->letterTileObj->ActiveSelf());
	EXPECT_TRUE(word->blankTileObj->ActiveSelf()) << "the word tile shows its empty slot";
	word->Setup(u'B');
	EXPECT_TRUE(word->letterTileObj->ActiveSelf());
	EXPECT_FALSE(word->blankTileObj->ActiveSelf());
}

TEST_F(LetterTileTest, AHintFlownFromTheSearchToolEndsWithTheBurst) {
	GridLetterTile* tile = Tile(u'C');
	Engine::RectTransform* tool = Box("SearchTool", canvasObject, 900, 100, 100, 100);
	// The call passes false for animate, yet a flight from the tool still ends in the burst
	// checked below.
	tile->ShowHint(false, tool);
	EXPECT_FALSE(tile->IsHintDisplayed()) << "the look changes when the flight lands";
	EXPECT_TRUE(tile->searchMoveParticle->ActiveSelf());
	Run(0.4);
	EXPECT_TRUE(tile->IsHintDisplayed());
	EXPECT_TRUE(tile->searchBurstParticle->ActiveSelf()) << "even though animate was false";
	EXPECT_TRUE(tile->searchStayParticle->ActiveSelf());
	EXPECT_FALSE(tile->searchMoveParticle->ActiveSelf());
	EXPECT_EQ(SpriteName(tile), "one:GridTileHint");
}

TEST_F(LetterTileTest, AmountZeroShakesOnlyReturnAndTwistsThroughBothSides) {
	GridLetterTile* tile = Tile(u'D');
	tile->RectT()->SetAnchoredPosition({30, 0});
	// The qualified name calls LetterTile's own ShakeX, past an override or overload in
	// GridLetterTile. With an amount of 0 there is no swing, just the way from x = 30 back to 0.
	tile->LetterTile::ShakeX(0, 0, 20, 0.1f);
	Run(0.2);
	EXPECT_NEAR(tile->RectT()->anchoredPosition().x, 0, 0.01) << "straight back to the rest point";

	tile->LetterTile::Twist(0, 10, 0.1f);
	Run(0.1);
	EXPECT_NEAR(tile->transform()->LocalRotation(), -10, 0.5);
	// One frame takes the angle from about -10 to above 5: the closing step jumps to the positive
	// side before it eases to 0.
	Frame();
	EXPECT_GT(tile->transform()->LocalRotation(), 5) << "the last step starts from +force";
	Run(0.2);
	EXPECT_NEAR(tile->transform()->LocalRotation(), 0, 0.01);
}

TEST_F(LetterTileTest, ANewShakeStopsTheOtherAxisWhereItStands) {
	GridLetterTile* tile = Tile(u'E');
	tile->LetterTile::ShakeX(0, 6, 20, 0.1f);
	Run(0.05);
	float x = tile->RectT()->anchoredPosition().x;
	// The shake swings to negative x first. Stopping it while x is clearly off 0 is what lets the
	// last check tell a kept place from a finished return.
	ASSERT_LT(x, -1);
	tile->LetterTile::ShakeY(0, 2, 20, 0.1f);
	Run(1);
	EXPECT_NEAR(tile->RectT()->anchoredPosition().y, 0, 0.01);
	EXPECT_LT(tile->RectT()->anchoredPosition().x, -1) << "x keeps the place the stopped shake reached";
}

TEST_F(LetterTileTest, AWordTileRevealedAsAHintKeepsItsLetter) {
	WordLetterTile* tile = WordTile(u'F');
	tile->SetBlank();
	tile->ShowAsHint(true, nullptr);
	EXPECT_TRUE(tile->shownAsHint);
	EXPECT_TRUE(tile->hintLetterParticle->ActiveSelf());
	Run(1);
	EXPECT_TRUE(tile->letterTileObj->ActiveSelf());
	EXPECT_TRUE(tile->LetterText()->gameObject()->ActiveSelf());
	EXPECT_FALSE(tile->hintLetterParticle->ActiveSelf());
	// Hiding the hint clears the flag but not the letter, since the player has already seen it.
	tile->HideHint();
	EXPECT_FALSE(tile->shownAsHint);
	EXPECT_TRUE(tile->letterTileObj->ActiveSelf()) << "the revealed letter stays";

	WordLetterTile* plain = WordTile(u'G');
	plain->SetBlank();
	// Unlike the hint above, a plain Show keeps the label off until its fade has run.
	plain->Show(2);
	EXPECT_FALSE(plain->LetterText()->gameObject()->ActiveSelf()) << "the label waits for the fade";
	Run(0.5);
	EXPECT_TRUE(plain->LetterText()->gameObject()->ActiveSelf());
}

} // namespace
} // namespace Gridwell::Testing
