#include "core/lists/ExpandableListHandler.h"

#include "ListFixture.h"
#include "core/framework/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <memory>
#include <numeric>
#include <vector>

using namespace Engine;
using Pelkan::ExpandableListHandler;
using Pelkan::ExpandableListItem;

namespace {

// A row that opens when tapped and closes when tapped again, needing `extra` more units when open.
class TestItem : public ExpandableListItem<int> {
public:
	static inline float extra = 300;
	static inline int freshInitialized = 0;
	static inline int pooledInitialized = 0;

	int shown = -1;

	void Initialize(const int&) override { ++freshInitialized; }
	void Initialize() override { ++pooledInitialized; }
	void Renew(const int& record) override { shown = record; }
	float GetExpandHeigh() override { return extra; }
	void BeforeExpand() override {}

protected:
	void Awake() override {
		gameObject()->GetComponent<Button>()->onClick.Add([this] {
			if (IsExpanded) {
				Collapse(false, true);
			} else {
				Expand(false);
			}
		});
	}
};

GameObject* MakeRow(GameObject* parent) {
	GameObject* row = RectTransform::Create("Row", parent);
	RectTransform::Of(row)->SetSizeDelta({600, 100});
	row->AddComponent<Image>();
	row->AddComponent<Button>();
	row->AddComponent<TestItem>();
	return row;
}

} // namespace

// A 600 x 500 view at (100, 400) on the screen: five rows of 100 fit.
class ExpandableListTest : public ListFixture {
protected:
	static constexpr float VIEW_TOP = 900;

	void SetUp() override {
		ListFixture::SetUp();
		TestItem::extra = 300;
		TestItem::freshInitialized = 0;
		TestItem::pooledInitialized = 0;
	}

	void Make(int count) {
		if (view) {
			list.reset();
			GameObject::Destroy(view->gameObject());
			Frame();
		}
		view = Box("View", canvasObject, 100, 400, 600, 500);
		view->gameObject()->AddComponent<Image>();
		scroll = view->gameObject()->AddComponent<ScrollRect>();
		scroll->horizontal = false;
		content = QuillTest::ScrollColumn(scroll);
		std::vector<int> records(static_cast<size_t>(count));
		std::iota(records.begin(), records.end(), 0);
		list = std::make_unique<ExpandableListHandler<int>>(records, MakeRow, content, scroll, 0.2f);
		list->OnItemCreated.Add([this](ExpandableListItem<int>*) { ++created; });
		list->Initial();
		Frame();
	}

	int LiveViews() const {
		int live = 0;
		for (const auto& row : list->_ListItems) {
			live += row.HasContent() ? 1 : 0;
		}
		return live;
	}
	float Height(int row) const { return list->_ListItems[static_cast<size_t>(row)].Rect->rect().height; }
	// The row's top and bottom edges on the screen.
	std::pair<float, float> Span(int row) const {
		Vector3 corners[4];
		list->_ListItems[static_cast<size_t>(row)].Rect->GetWorldCorners(corners);
		return {corners[1].y, corners[0].y};
	}
	bool OnScreen(int row) const {
		const auto [top, bottom] = Span(row);
		return top > 400 && bottom < VIEW_TOP;
	}
	float Offset() const { return content->anchoredPosition().y; }
	// Taps a row at the middle of its part inside the view.
	void TapRow(int row) {
		const auto [top, bottom] = Span(row);
		Tap({400, (std::min(top, VIEW_TOP) + std::max(bottom, 400.0f)) / 2});
	}

	RectTransform* view = nullptr;
	ScrollRect* scroll = nullptr;
	RectTransform* content = nullptr;
	std::unique_ptr<ExpandableListHandler<int>> list;
	int created = 0;
};

TEST_F(ExpandableListTest, ScrollingAThousandRowsKeepsViewsOnlyOnTheRowsInSight) {
	Make(1000);
	EXPECT_EQ(LiveViews(), 5);
	EXPECT_EQ(list->topItemIndex, 0);
	EXPECT_EQ(list->bottomItemIndex, 4);

	// Fling upwards through the pointer path until the end of the list shows.
	for (int stroke = 0; stroke < 400 && list->bottomItemIndex < 999; ++stroke) {
		Press({400, 450});
		Frame();
		for (int step = 1; step <= 4; ++step) {
			MoveTo({400, 450 + 100.0f * step});
			Frame();
		}
		Release({400, 850});
		for (int frame = 0; frame < 30; ++frame) {
			Frame();
			ASSERT_LE(LiveViews(), 7) << "at row " << list->topItemIndex;
			for (int row = std::max(0, list->topItemIndex - 2); row <= std::min(999, list->bottomItemIndex + 2);
			     ++row) {
				EXPECT_EQ(list->_ListItems[static_cast<size_t>(row)].HasContent(),
				          row >= list->topItemIndex && row <= list->bottomItemIndex);
				if (OnScreen(row)) {
					ASSERT_TRUE(list->_ListItems[static_cast<size_t>(row)].HasContent()) << row;
					EXPECT_EQ(static_cast<TestItem*>(list->_ListItems[static_cast<size_t>(row)].Content)->shown, row);
				}
			}
		}
	}
	EXPECT_EQ(list->bottomItemIndex, 999);
	EXPECT_LE(created, 7);
	EXPECT_EQ(TestItem::freshInitialized, created);
	EXPECT_GT(TestItem::pooledInitialized, 900);

	list->Reset();
	Frame();
	EXPECT_EQ(Offset(), 0);
	EXPECT_EQ(list->bottomItemIndex, 4);
	EXPECT_EQ(LiveViews(), 5);
}

TEST_F(ExpandableListTest, AFlingPastEveryFilledRowReanchorsAtTheRowsInSight) {
	Make(1000);
	// One frame moves the list by thousands of units, far past the five rows that hold views.
	scroll->SetVelocity({0, 300000});
	Frame();
	const float offset = Offset();
	ASSERT_GT(offset, 1000);
	const int first = static_cast<int>(offset / 100);
	EXPECT_EQ(list->topItemIndex, first);
	for (int row = first; row <= list->bottomItemIndex; ++row) {
		EXPECT_TRUE(OnScreen(row)) << row;
		EXPECT_TRUE(list->_ListItems[static_cast<size_t>(row)].HasContent());
	}
	EXPECT_GE(list->bottomItemIndex, first + 4);
	EXPECT_LE(LiveViews(), 6);
}

TEST_F(ExpandableListTest, OpeningARowBelowAnOpenOneShrinksItWhileTheNewOneGrowsAndCentresIt) {
	Make(50);
	TapRow(1);
	app->RunFor(0.3);
	EXPECT_EQ(Height(1), 400);
	EXPECT_TRUE(list->_ListItems[1].Content->IsExpanded);
	// Row 1 grows to 400 around depth 300; the list moves by 50 to centre it.
	EXPECT_FLOAT_EQ(Offset(), 50);

	TapRow(2);
	app->RunFor(0.1);
	EXPECT_GT(Height(1), 100);
	EXPECT_LT(Height(1), 400);
	EXPECT_GT(Height(2), 100);
	EXPECT_LT(Height(2), 400);
	app->RunFor(0.3);
	EXPECT_EQ(Height(1), 100);
	EXPECT_EQ(Height(2), 400);
	EXPECT_FALSE(list->_ListItems[1].HasContent() && list->_ListItems[1].Content->IsExpanded);
	EXPECT_EQ(list->_CurrentExpandedItem, &list->_ListItems[2]);
	// The target counted row 1's shrinking: row 2's centre is the view's centre.
	EXPECT_FLOAT_EQ(Offset(), 150);
	const auto [top, bottom] = Span(2);
	EXPECT_NEAR((top + bottom) / 2, 650, 0.01f);

	// Tapping it again closes it and keeps it in sight.
	TapRow(2);
	app->RunFor(0.3);
	EXPECT_EQ(Height(2), 100);
	EXPECT_EQ(list->_CurrentExpandedItem, nullptr);
	EXPECT_TRUE(OnScreen(2));
	EXPECT_FALSE(list->_IsExpandingOrCollapsing);
}

TEST_F(ExpandableListTest, ExpandScrollsTheGrownRowToTheMiddleWithinTheListsEnds) {
	struct Case {
		int row;
		float extra;
		float offset;
	};
	// 50 rows of 100 in a view of 500.
	const Case cases[] = {
	    {10, 100, 850},  // centre at depth 1100 meets the view's centre
	    {0, 100, 0},     // never above the top
	    {49, 100, 4600}, // never past the end (content 5100)
	    {10, 600, 1000}, // taller than the view: its top at the view's top
	};
	for (const Case& c : cases) {
		TestItem::extra = c.extra;
		Make(50);
		list->Expand(c.row);
		app->RunFor(0.5);
		EXPECT_FLOAT_EQ(Offset(), c.offset) << "row " << c.row;
		EXPECT_TRUE(list->_ListItems[static_cast<size_t>(c.row)].Content->IsExpanded);
		EXPECT_GT(Span(c.row).first, 400);
		EXPECT_LT(Span(c.row).second, VIEW_TOP);
	}
}

TEST_F(ExpandableListTest, RefusesASecondExpansionWhileOneRuns) {
	Make(50);
	Console::Capture capture;
	list->Expand(2);
	list->Expand(3);
	EXPECT_TRUE(capture.Contains("上次展开或折叠操作未完成"));
	app->RunFor(0.5);
	EXPECT_EQ(Height(2), 400);
	EXPECT_EQ(Height(3), 100);
	EXPECT_EQ(list->_CurrentExpandedItem, &list->_ListItems[2]);
}

TEST_F(ExpandableListTest, ExpandBeforeInitialOnlyReports) {
	ExpandableListHandler<int> early({1, 2, 3}, MakeRow, content, scroll, 0.2f);
	Console::Capture capture;
	early.Expand(0);
	EXPECT_TRUE(capture.Contains("未初始化"));
	EXPECT_FALSE(early._IsExpandingOrCollapsing);
}
