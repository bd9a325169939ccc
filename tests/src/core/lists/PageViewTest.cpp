/*
 * Drives a horizontal pager through layout, swipes, buttons and a nested vertical list. Initial
 * works out the page count and opens the last page; afterwards ChangePage, a drag's end or a
 * button tap picks another, and the tests read the result from _CurrentPageNum and the normalized
 * position. With n pages that position runs from 0 to 1 in steps of 1 / (n - 1), so three pages
 * rest at 0, 0.5 and 1. Snaps take time, which is why the app runs on for a moment before a result
 * is read.
 */
#include "core/lists/PageView.h"

#include "ListFixture.h"
#include "core/lists/VHScrollRect.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Engine;
using Pelkan::PageView;
using Pelkan::VHScrollRect;

// A pager of 600-wide pages inside a 600 x 1000 panel at (100, 400); the content is three pages wide.
class PageViewTest : public ListFixture {
protected:
	void SetUp() override {
		ListFixture::SetUp();
		panel = Box("Panel", canvasObject, 100, 400, 600, 1000);
		RectTransform* viewRect = RectTransform::Of(RectTransform::Create("Pager", panel->gameObject()));
		viewRect->Stretch();
		viewRect->gameObject()->AddComponent<Image>();
		pager = viewRect->gameObject()->AddComponent<PageView>();
		pager->vertical = false;
		content = RectTransform::Of(RectTransform::Create("Pages", viewRect->gameObject()));
		// Anchors and pivot sit on the left edge, so an anchored x of 0 shows the first page and
		// negative values show later ones. The height follows the viewport.
		content->SetAnchorMin({0, 0});
		content->SetAnchorMax({0, 1});
		content->SetPivot({0, 0.5f});
		// Three pages of 600 in a 600-wide view leave 1200 units hidden, the distance that a
		// normalized position of 0 to 1 covers.
		content->SetSizeDelta({1800, 0});
		grid = content->gameObject()->AddComponent<GridLayoutGroup>();
		grid->SetCellSize({600, 900});
		grid->SetConstraint(GridLayoutGroup::Constraint::FixedRowCount);
		grid->SetConstraintCount(1);
		for (int i = 0; i < 3; ++i) {
			RectTransform::Create("Page", content->gameObject())->AddComponent<Image>();
		}
		pager->SetContent(content);
		text = Box("PageNumber", canvasObject, 100, 300, 100, 50)->gameObject()->AddComponent<Text>();
		pager->pageNumText = text;
		pager->OnPageChanged = [this](int page) { changes.push_back(page); };
	}

	// Drags across the pager's middle by dx, in steps of one frame each, then lets the snap finish.
	void Swipe(float dx, int steps) {
		// A negative dx pulls the content left, towards the next page. Fewer steps cover the same
		// distance in fewer frames, which makes a faster flick.
		Drag({400, 900}, {400 + dx, 900}, steps);
		app->RunFor(0.4);
	}
	float Position() const { return pager->CurrentNormalizedPosition(); }

	RectTransform* panel = nullptr;
	PageView* pager = nullptr;
	RectTransform* content = nullptr;
	GridLayoutGroup* grid = nullptr;
	Text* text = nullptr;
	std::vector<int> changes;
};

TEST_F(PageViewTest, InitialCountsPagesAndOpensTheLast) {
	struct Case {
		int items;
		Vector2 pageItemSize;
		int pages;
		float pageAreaSize;
		int opened;
		std::string text;
		bool textShown;
		float bottomOffset;
	};
	// A page holds x * y items and a partly filled page counts: 10 items at 2 x 2 give 3 pages, 1
	// / (3 - 1) = 0.5 apart. One page or none has no spacing, so the size is 0 instead of a
	// division by zero, and an empty pager has current page -1.
	const Case cases[] = {
	    {10, {2, 2}, 3, 0.5f, 2, "3/3", true, 90},
	    {4, {1, 1}, 4, 0.333333f, 3, "4/4", true, 90},
	    {1, {1, 1}, 1, 0, 0, "1/1", false, 40},
	    {0, {1, 1}, 0, 0, -1, "", false, 40},
	};
	for (const Case& c : cases) {
		pager->Initial(c.items, c.pageItemSize, false);
		app->RunFor(0.3);
		EXPECT_EQ(pager->_PageCount, c.pages) << c.items;
		EXPECT_FLOAT_EQ(pager->m_pageAreaSize, c.pageAreaSize) << c.items;
		EXPECT_EQ(pager->_CurrentPageNum, c.opened) << c.items;
		EXPECT_EQ(text->text(), c.text);
		EXPECT_EQ(text->gameObject()->ActiveSelf(), c.textShown);
		EXPECT_EQ(pager->ScrollRectTransform()->offsetMin().y, c.bottomOffset);
		// The cell height follows the room left above the bottom offset: raising the offset from
		// 40 to 90 for the page number takes the same 50 off the cell, 925 to 875.
		EXPECT_EQ(grid->cellSize().y, c.pages >= 2 ? 875 : 925);
		EXPECT_TRUE(std::isfinite(Position())) << c.items;
	}
	// One report for each Initial, with -1 for the empty pager; the time run after each layout
	// must add none.
	EXPECT_EQ(changes, (std::vector<int>{2, 3, 0, -1}));
}

TEST_F(PageViewTest, OnePageStaysPutWhateverTheDrag) {
	// Content as wide as the view leaves no hidden width, the case where a normalized position
	// could divide by zero.
	content->SetSizeDelta({600, 0});
	pager->Initial(1, [](int) {});
	app->RunFor(0.3);
	Swipe(-200, 6);
	EXPECT_EQ(pager->_CurrentPageNum, 0);
	EXPECT_TRUE(std::isfinite(Position()));
	EXPECT_NEAR(content->anchoredPosition().x, 0, 0.5f);
}

TEST_F(PageViewTest, ADragEndSnapsByTheDistanceFromTheCurrentPage) {
	struct Case {
		float dx;
		int steps;
		int page;
	};
	// Pages 0.5 apart over 1200 hidden units: a tenth of a page is 60 units of drag.
	const Case cases[] = {
	    {-48, 6, 1}, // 0.04 past page 1 springs back
	    {-72, 6, 2}, // 0.06 past moves on
	    {72, 6, 0},  // and back
	    {-48, 1, 1}, // a quick flick short of a tenth still springs back
	    {-90, 1, 2}, // a quick long one moves exactly one page
	    {-500, 6, 2},
	};
	pager->Initial(3, [](int) {});
	app->RunFor(0.3);
	for (const Case& c : cases) {
		// Starting from the middle page gives both directions a neighbour, and resetting keeps one
		// case's result out of the next.
		pager->ChangePage(1, false);
		Frame();
		Swipe(c.dx, c.steps);
		// The last case drags 500 / 1200, about 0.42, so it ends near 0.92 and settles on page 2.
		EXPECT_EQ(pager->_CurrentPageNum, c.page) << c.dx;
		EXPECT_NEAR(Position(), 0.5f * c.page, 1e-3f) << c.dx;
	}
}

TEST_F(PageViewTest, PageButtonsStepAndHideAtTheEnds) {
	auto makeButton = [this](const char* name, float x) {
		RectTransform* rect = Box(name, canvasObject, x, 200, 100, 100);
		rect->gameObject()->AddComponent<Image>();
		return rect->gameObject()->AddComponent<Button>();
	};
	pager->previousPageButton = makeButton("Previous", 100);
	pager->nextPageButton = makeButton("Next", 600);
	pager->buttonPageEnable = true;
	// Laid out again, the buttons still step one page a tap.
	pager->Initial(3, [](int) {});
	// Initial runs twice on purpose, to show that it doesn't hook the buttons up twice.
	pager->Initial(3, [](int) {});
	app->RunFor(0.3);
	// The pager opens on page 2 of 0 to 2, so there is no next page to offer.
	EXPECT_FALSE(pager->nextPageButton->gameObject()->ActiveSelf());
	// The middle of the previous button, whose box starts at (100, 200) and is 100 wide and high.
	Tap({150, 250});
	app->RunFor(0.3);
	// A click handler added twice would have gone from page 2 straight to 0.
	EXPECT_EQ(pager->_CurrentPageNum, 1);
	EXPECT_NEAR(Position(), 0.5f, 1e-3f);
	EXPECT_TRUE(pager->nextPageButton->gameObject()->ActiveSelf());
	Tap({150, 250});
	app->RunFor(0.3);
	EXPECT_EQ(pager->_CurrentPageNum, 0);
	EXPECT_FALSE(pager->previousPageButton->gameObject()->ActiveSelf());

	pager->Initial(1, [](int) {});
	// With a single page Initial switches horizontal scrolling off altogether.
	EXPECT_FALSE(pager->horizontal);
}

TEST_F(PageViewTest, ANestedListTakesOnlyTheDragsAlongItsOwnAxis) {
	pager->Initial(3, [](int) {});
	// Initial leaves the last page open, but the list is built on the first one, which has to be
	// in view to receive the drags.
	pager->ChangePage(0, false);
	app->RunFor(0.3);
	Frame();
	// A vertical list over the whole first page.
	RectTransform* page = RectTransform::Of(content->gameObject()->GetChild(0));
	RectTransform* listRect = RectTransform::Of(RectTransform::Create("List", page->gameObject()));
	listRect->Stretch();
	listRect->gameObject()->AddComponent<Image>();
	auto* inner = listRect->gameObject()->AddComponent<VHScrollRect>();
	inner->horizontal = false;
	// Without limits the rows follow the pointer freely, so no edge can hold them back and hide
	// which scroller took the drag.
	inner->movementType = ScrollRect::MovementType::Unrestricted;
	// Drags across the list's own axis are handed to this pager.
	inner->parentScroll = pager;
	RectTransform* rows = RectTransform::Of(RectTransform::Create("Rows", listRect->gameObject()));
	rows->SetAnchorMin({0, 1});
	rows->SetAnchorMax({1, 1});
	rows->SetPivot({0.5f, 1});
	rows->SetSizeDelta({0, 5000});
	inner->SetContent(rows);
	Frame();

	// Mostly vertical: the list scrolls, the pager stays on its page.
	Drag({400, 700}, {420, 1000}, 6);
	app->RunFor(0.4);
	EXPECT_GT(rows->anchoredPosition().y, 250);
	EXPECT_EQ(pager->_CurrentPageNum, 0);
	EXPECT_NEAR(Position(), 0, 1e-3f);

	// Mostly horizontal at first, then up: the pager takes the whole drag.
	const float listAt = rows->anchoredPosition().y;
	Press({500, 700});
	Frame();
	// The first move, 60 across and 5 up, settles the axis for the whole drag. The later 295 units
	// up must not hand it back to the list.
	MoveTo({440, 705});
	Frame();
	MoveTo({380, 705});
	Frame();
	MoveTo({380, 1000});
	Frame();
	Release({380, 1000});
	app->RunFor(0.4);
	// Exact equality, since the list must not move at all during a drag that the pager took.
	EXPECT_EQ(rows->anchoredPosition().y, listAt);
	// The 120 units across are 0.1 of the range, past the 0.05 needed to turn a page.
	EXPECT_EQ(pager->_CurrentPageNum, 1);
	EXPECT_NEAR(Position(), 0.5f, 1e-3f);
	// isSelf has to be true once the drag is over, even though the pager took this one.
	EXPECT_TRUE(inner->isSelf);
}
