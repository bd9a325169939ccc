/*
 * Checks that a looping list keeps just the rows near its view, reuses them while scrolling and
 * reports which ones are visible. The fixture builds a 400 high view and subscribes to the report
 * before Initialize, so the first fill is recorded too. NumberedRows supplies rows named by index,
 * so comparing names shows which entries are held. The tests run no frames: Initialize,
 * RefillCells and ScrollBy must have placed the rows by the time they return.
 */
#include "platform/ui/LoopVerticalScrollRect.h"

#include "UiFixture.h"
#include "platform/ui/IScrollRectDataProvider.h"
#include "platform/ui/Image.h"

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Rows of 100 units named by their index, from a pool of inactive views.
class NumberedRows : public IScrollRectDataProvider {
public:
	explicit NumberedRows(int count) : count(count) {}
	GameObject* GetObject(int position) override {
		GameObject* row = nullptr;
		if (!pool.empty()) {
			row = pool.back();
			pool.pop_back();
			row->SetActive(true);
		} else {
			// Created without a parent; putting the row into the content is left to the list.
			row = RectTransform::Create("row");
			RectTransform::Of(row)->SetSizeDelta({0, 100});
			++made;
		}
		// A pooled row still carries the name of its last entry, so it is renamed on reuse as
		// well.
		row->SetName(std::to_string(position));
		return row;
	}
	void ReturnObject(Transform* go) override {
		go->gameObject()->SetActive(false);
		pool.push_back(go->gameObject());
	}
	int GetTotalCount() override { return count; }

	int count;
	// Counts rows created, not rows handed out, which is how recycling is measured.
	int made = 0;
	std::vector<GameObject*> pool;
};

// Copies the names, because a recycled row is renamed later and a kept pointer would then show
// another entry.
std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
	std::vector<std::string> names;
	for (GameObject* object : objects) {
		names.push_back(object->Name());
	}
	return names;
}

} // namespace

class LoopListTest : public UiFixture {
protected:
	void SetUp() override {
		UiFixture::SetUp();
		view = Box("View", canvasObject, 0, 0, 300, 400);
		view->gameObject()->AddComponent<Image>();
		list = view->gameObject()->AddComponent<LoopVerticalScrollRect>();
		// Clamping makes the end position exact, with no overshoot.
		list->movementType = ScrollRect::MovementType::Clamped;
		list->SetContent(RectTransform::Of(RectTransform::Create("Content", view->gameObject())));
		list->onVisibleItemsChanged.Add([this](std::vector<GameObject*> rows) { reports.push_back(Names(rows)); });
	}

	RectTransform* view = nullptr;
	LoopVerticalScrollRect* list = nullptr;
	std::vector<std::vector<std::string>> reports;
};

TEST_F(LoopListTest, MakesOnlyTheRowsInSightAndRecyclesThemWhileScrolling) {
	NumberedRows rows(50);
	list->Initialize(&rows);
	// Four rows of 100 fill the view; the fifth is held ready beyond the bottom edge and is not
	// reported as visible.
	EXPECT_EQ(Names(list->Rows()), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
	EXPECT_EQ(reports.back(), (std::vector<std::string>{"0", "1", "2", "3"}));

	list->ScrollBy(250);
	EXPECT_EQ(list->itemTypeStart(), 1);
	// The view now covers 250 to 650 of the content, which cuts through rows 2 and 6. Row 1 is
	// still held just above, and row 0 has been given back.
	EXPECT_EQ(Names(list->VisibleRows()), (std::vector<std::string>{"2", "3", "4", "5", "6"}));
	EXPECT_EQ(reports.back(), Names(list->VisibleRows()));
	// Row 2 sits where scrolling put it: its top 50 units above the view's top edge.
	Vector3 corners[4];
	RectTransform::Of(list->VisibleRows().front())->GetWorldCorners(corners);
	EXPECT_NEAR(corners[1].y, 400 + 50, 0.01f);

	// 6000 units are more than the 5000 the rows take up, so the last steps push against the end.
	for (int i = 0; i < 60; ++i) {
		list->ScrollBy(100);
	}
	// Clamped at the end: the last row's bottom is the view's bottom.
	EXPECT_EQ(list->itemTypeEnd(), 50);
	RectTransform::Of(list->Rows().back())->GetWorldCorners(corners);
	EXPECT_NEAR(corners[0].y, 0, 0.01f);
	EXPECT_LE(rows.made, 8);
}

TEST_F(LoopListTest, ShowingAnEntryInReverseFillsUpwardFromTheBottomEdge) {
	NumberedRows rows(10);
	list->reverseDirection = true;
	list->Initialize(&rows);
	RectTransform* shown = nullptr;
	list->RefillCells(3, [&shown](RectTransform* content) { shown = content; });
	EXPECT_EQ(shown, list->content());
	// Entry 3 sits on the bottom edge and later entries stack above it, so the front of the list
	// is the lowest row.
	EXPECT_EQ(Names(list->VisibleRows()), (std::vector<std::string>{"3", "4", "5", "6"}));
	Vector3 corners[4];
	RectTransform::Of(list->VisibleRows().front())->GetWorldCorners(corners);
	EXPECT_NEAR(corners[0].y, 0, 0.01f);
	// Scrolling the content up reveals the earlier rows below.
	list->ScrollBy(150);
	// Entry 3 now spans 150 to 250 above the bottom edge, so entry 1 shows its upper half, entry 5
	// its lower half, and entry 6 is out of sight.
	EXPECT_EQ(Names(list->VisibleRows()), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(LoopListTest, EmptyProviderShowsNothing) {
	NumberedRows rows(0);
	list->Initialize(&rows);
	// Scrolling must also cope with a list that holds no rows.
	list->ScrollBy(100);
	EXPECT_TRUE(list->Rows().empty());
}
