/*
 * Checks when a tool button appears, how large its hint text is, and what a renewed button
 * displays. The first two tests call static rules of CrushToolButtons with plain values. The last
 * builds real buttons under a canvas, attaches them to a CrushGame and compares each button's
 * visible state as a short string.
 */
#include "play/view/CrushToolButtons.h"

#include "ViewFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/view/CrushGame.h"
#include "play/view/ToolButtonUI.h"

#include <gtest/gtest.h>

#include <string>

namespace Gridwell {
namespace {

// A button shows once the passed level is beyond its threshold, or equals it while the current
// level number is high enough. Shuffle needs 2 passed and level 3: (2, 3) shows, (2, 2) does not,
// and (3, 1) does. LettersHint uses 5 and 6, Search 8 and 9. An unknown type such as Bee stays
// hidden.
TEST(CrushToolButtonsTest, AButtonWithoutFreeUsesShowsFromItsProgressOn) {
	struct Case {
		const char* type;
		int passedLevel, levelNumber;
		bool shown;
	};
	const Case cases[] = {
	    {"Shuffle", 1, 3, false},     {"Shuffle", 2, 3, true},      {"Shuffle", 2, 2, false},
	    {"Shuffle", 3, 1, true},      {"LettersHint", 4, 6, false}, {"LettersHint", 5, 6, true},
	    {"LettersHint", 5, 5, false}, {"LettersHint", 6, 2, true},  {"Search", 7, 9, false},
	    {"Search", 8, 9, true},       {"Search", 8, 8, false},      {"Search", 9, 3, true},
	    {"Bee", 50, 50, false},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(CrushToolButtons::ShownWithoutFreeUses(c.type, c.passedLevel, c.levelNumber), c.shown)
		    << c.type << " passed " << c.passedLevel << " level " << c.levelNumber;
		// One free use overrides progress, even for the unknown type.
		EXPECT_TRUE(CrushToolButtons::Shown(c.type, 1, c.passedLevel, c.levelNumber)) << "a free use always shows";
	}
}

TEST(CrushToolButtonsTest, TheHintsFontSizeStepsDownAtItsLengthBoundaries) {
	// Each pair of neighbours pins a boundary: 27 is the last length at 60, 34 at 50 and 42 at 40.
	const std::pair<size_t, int> cases[] = {{0, 60}, {27, 60}, {28, 50}, {34, 50}, {35, 40}, {42, 40}, {43, 30}};
	for (const auto& [length, size] : cases)
		EXPECT_EQ(CrushToolButtons::HintFontSize(std::string(length, 'a')), size) << length;
	// Counted in 16-bit units: an accented letter is one, a character beyond the basic plane two.
	EXPECT_EQ(CrushToolButtons::HintFontSize(std::string(26, 'a') + "\xC3\xA9"), 60);
	// The character takes four bytes but two units, so 26 + 2 = 28 drops to 50. Counting
	// characters would give 27 and keep 60, while counting bytes would break the accented case
	// above at 28.
	EXPECT_EQ(CrushToolButtons::HintFontSize(std::string(26, 'a') + "\xF0\x9F\x8C\x8A"), 50);
}

class CrushGameToolButtonTest : public ViewFixture {
protected:
	ToolButtonUI* Tool(const char* name, bool shown) {
		Engine::GameObject* object = Engine::RectTransform::Create(name, canvas);
		auto* tool = object->AddComponent<ToolButtonUI>();
		tool->coinContainer = Engine::RectTransform::Create("Coins", object);
		tool->coinText =
		    Engine::RectTransform::Create("Label", tool->coinContainer.Get())->AddComponent<Engine::Text>();
		tool->numberContainer = Engine::RectTransform::Create("Count", object);
		tool->numberText =
		    Engine::RectTransform::Create("Label", tool->numberContainer.Get())->AddComponent<Engine::Text>();
		// Initial writes the price into the labels, so the containers and texts must be attached
		// first. The result is a price of 7 and no free uses.
		tool->Initial(7, 0, false, false);
		// Visibility is set last, so the button starts in the state the test asked for.
		object->SetActive(shown);
		return tool;
	}
	// Each object's own active flag is read, so a hidden button still reports its price. If both
	// containers were on, both parts would appear and the comparison would fail.
	static std::string Shown(ToolButtonUI* tool) {
		std::string shown = tool->gameObject()->ActiveSelf() ? "on " : "off ";
		if (tool->numberContainer->ActiveSelf())
			shown += "free " + tool->numberText->text();
		if (tool->coinContainer->ActiveSelf())
			shown += "price " + tool->coinText->text();
		return shown;
	}
};

// Free uses switch a hidden button on and replace its price with the count. With none, LettersHint
// stays off but its price changes from 7 to 75, so renewing sets the price as well. The unknown
// type leaves all three untouched.
TEST_F(CrushGameToolButtonTest, RenewToolButtonSetsTheNamedToolAndShowsItWhenFreeUsesCome) {
	struct Case {
		const char* type;
		int freeNumber;
		const char* shuffle;
		const char* lettersHint;
		const char* search;
	};
	const Case cases[] = {
	    {"Bee", 3, "off price 7", "off price 7", "off price 7"},
	    {"Search", 2, "off price 7", "off price 7", "on free 2"},
	    {"LettersHint", 0, "off price 7", "off price 75", "off price 7"},
	    {"Shuffle", 1, "on free 1", "off price 7", "off price 7"},
	};
	for (const Case& c : cases) {
		// A new view and new buttons for each case keep one renewal from showing up in the next.
		Engine::GameObject* object = Engine::RectTransform::Create("CrushGame", canvas);
		auto* view = object->AddComponent<CrushGame>();
		view->shuffleTool = Tool("Shuffle", false);
		view->lettersHintTool = Tool("LettersHint", false);
		view->searchTool = Tool("Search", false);
		view->RenewToolButton(c.type, c.freeNumber);
		EXPECT_EQ(Shown(view->shuffleTool), c.shuffle) << c.type;
		EXPECT_EQ(Shown(view->lettersHintTool), c.lettersHint) << c.type;
		EXPECT_EQ(Shown(view->searchTool), c.search) << c.type;
	}
}

} // namespace
} // namespace Gridwell
