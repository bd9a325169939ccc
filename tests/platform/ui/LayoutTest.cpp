/*
 * Checks the positions and sizes that layout groups, the content fitter and the aspect fitter give
 * to rectangles. A test builds a small hierarchy under the fixture's canvas, changes settings or
 * children, and runs Frame() so that layout is applied before it measures. Group results go
 * through ExpectRect, which measures from the parent's top-left corner, so expected numbers follow
 * the order of rows and columns; fitter results are read from Size().
 */
#include "UiFixture.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"

using namespace Engine;

namespace {

// The child's rectangle relative to its parent's top-left corner, y counting down: {x, y, w, h}.
RectF FromTopLeft(RectTransform* child) {
	// The child must have a RectTransform as its parent; a root object will not do.
	auto* parent = static_cast<RectTransform*>(child->Parent());
	const RectF p = parent->rect();
	const Vector3 local = child->LocalPosition();
	const RectF r = child->rect();
	// rect() is relative to the object's own pivot and LocalPosition() to the parent's, so their
	// sum gives the child's edges in the parent's space wherever the pivots are. That space counts
	// y upward, so the top gap is the parent's top minus the child's top. The child's rotation and
	// scale are not taken into account.
	return {local.x + r.x - p.x, (p.y + p.height) - (local.y + r.y + r.height), r.width, r.height};
}

void ExpectRect(RectTransform* child, RectF expected) {
	const RectF r = FromTopLeft(child);
	EXPECT_FLOAT_EQ(r.x, expected.x) << child->gameObject()->Name();
	EXPECT_FLOAT_EQ(r.y, expected.y) << child->gameObject()->Name();
	EXPECT_FLOAT_EQ(r.width, expected.width) << child->gameObject()->Name();
	EXPECT_FLOAT_EQ(r.height, expected.height) << child->gameObject()->Name();
}

RectTransform* Sized(const char* name, GameObject* parent, float preferredWidth, float preferredHeight) {
	GameObject* object = RectTransform::Create(name, parent);
	auto* element = object->AddComponent<LayoutElement>();
	element->SetPreferredWidth(preferredWidth);
	element->SetPreferredHeight(preferredHeight);
	return RectTransform::Of(object);
}

} // namespace

TEST_F(UiFixture, VerticalGroupStacksPreferredSizesWithPaddingAndSpacing) {
	RectTransform* panel = Box("Panel", canvasObject, 0, 0, 300, 500);
	auto* group = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
	// The order is left, right, top, bottom, as the expected rectangles show.
	group->SetPadding({10, 20, 30, 40});
	group->SetSpacing(5);
	// With expansion off, spare height stays below the rows instead of stretching them past their
	// preferred heights.
	group->SetChildForceExpandHeight(false);
	RectTransform* a = Sized("A", panel->gameObject(), 100, 50);
	RectTransform* b = Sized("B", panel->gameObject(), 80, 70);
	RectTransform* hidden = Sized("Hidden", panel->gameObject(), 80, 70);
	// Hidden and Ignored drop out in different ways, one by being inactive and the other by its
	// flag. Either of them, if counted, would add 75 to the preferred height: 70 and one more gap.
	hidden->gameObject()->SetActive(false);
	RectTransform* ignored = Sized("Ignored", panel->gameObject(), 80, 70);
	ignored->gameObject()->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
	Frame();
	// Width: controlled and expanded to the inner width (300 - 10 - 20).
	ExpectRect(a, {10, 30, 270, 50});
	// Top padding 30, A's 50 and one gap of 5 put B at 85.
	ExpectRect(b, {10, 85, 270, 70});
	EXPECT_FLOAT_EQ(group->preferredHeight(), 30 + 50 + 5 + 70 + 40);
}

TEST_F(UiFixture, HorizontalGroupSharesSpareRoomByFlexibleWidthAndAligns) {
	RectTransform* panel = Box("Panel", canvasObject, 0, 0, 400, 100);
	auto* group = panel->gameObject()->AddComponent<HorizontalLayoutGroup>();
	group->SetChildForceExpandWidth(false);
	group->SetChildForceExpandHeight(false);
	group->SetChildAlignment(TextAnchor::MiddleCenter);
	RectTransform* fixed = Sized("Fixed", panel->gameObject(), 100, 40);
	RectTransform* grows = Sized("Grows", panel->gameObject(), 50, 60);
	grows->gameObject()->GetComponent<LayoutElement>()->SetFlexibleWidth(1);
	Frame();
	// The row wants 100 + 50 of the 400 units. The spare 250 goes to Grows, the one child with a
	// flexible width, which makes it 300 wide. Vertically each child is centred by itself: (100 -
	// 40) / 2 = 30 and (100 - 60) / 2 = 20.
	ExpectRect(fixed, {0, 30, 100, 40});
	ExpectRect(grows, {100, 20, 300, 60});
	// Without flexible room the row is centred.
	grows->gameObject()->GetComponent<LayoutElement>()->SetFlexibleWidth(-1);
	Frame();
	// The two children need 150, so the row starts at (400 - 150) / 2 = 125.
	ExpectRect(fixed, {125, 30, 100, 40});
	ExpectRect(grows, {225, 20, 50, 60});
}

TEST_F(UiFixture, GridPlacesCellsByColumnCountAndStartCorner) {
	RectTransform* panel = Box("Panel", canvasObject, 0, 0, 500, 500);
	auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
	grid->SetCellSize({100, 50});
	grid->SetSpacing({10, 20});
	grid->SetPadding({5, 0, 7, 0});
	grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
	grid->SetConstraintCount(2);
	std::vector<RectTransform*> cells;
	for (const char* name : {"0", "1", "2"}) {
		cells.push_back(RectTransform::Of(RectTransform::Create(name, panel->gameObject())));
	}
	Frame();
	ExpectRect(cells[0], {5, 7, 100, 50});
	// The second column starts at 5 + 100 + 10 = 115. The third cell wraps to the second row, at 7
	// + 50 + 20 = 77.
	ExpectRect(cells[1], {115, 7, 100, 50});
	ExpectRect(cells[2], {5, 77, 100, 50});
	EXPECT_FLOAT_EQ(grid->preferredHeight(), 7 + 50 + 20 + 50);
	grid->SetStartCorner(GridLayoutGroup::Corner::UpperRight);
	Frame();
	// Only the order within the row is mirrored: the block of two columns stays at the left
	// padding and does not move to the right edge of the 500 wide panel.
	ExpectRect(cells[0], {115, 7, 100, 50});
	ExpectRect(cells[1], {5, 7, 100, 50});
}

TEST_F(UiFixture, FitterSizesToItsGroupAndMarksWaitForTheLayoutPhase) {
	RectTransform* list = Box("List", canvasObject, 0, 0, 200, 10);
	// With the pivot at the top-left corner, a change of height moves the bottom edge and leaves
	// the top where it is.
	list->SetPivot({0, 1});
	auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
	group->SetChildForceExpandHeight(false);
	auto* fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
	fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
	Sized("A", list->gameObject(), 10, 40);
	Frame();
	EXPECT_FLOAT_EQ(list->Size().y, 40);
	// A new row is laid out in the layout phase, not when added.
	Sized("B", list->gameObject(), 10, 60);
	EXPECT_FLOAT_EQ(list->Size().y, 40);
	EXPECT_TRUE(LayoutRebuilder::HasPending());
	// Runs the layout phase without the rest of a frame; the height becomes 40 + 60.
	UISystem::Layout();
	EXPECT_FLOAT_EQ(list->Size().y, 100);
	// An immediate rebuild applies at once.
	Sized("C", list->gameObject(), 10, 5);
	LayoutRebuilder::ForceRebuildLayoutImmediate(list);
	EXPECT_FLOAT_EQ(list->Size().y, 105);
}

TEST_F(UiFixture, NestedGroupsMeasureInnerGroupsFirst) {
	RectTransform* outer = Box("Outer", canvasObject, 0, 0, 600, 400);
	auto* rows = outer->gameObject()->AddComponent<VerticalLayoutGroup>();
	rows->SetChildForceExpandHeight(false);
	rows->SetSpacing(10);
	RectTransform* row = RectTransform::Of(RectTransform::Create("Row", outer->gameObject()));
	auto* columns = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
	columns->SetChildForceExpandWidth(false);
	columns->SetChildForceExpandHeight(false);
	columns->SetPadding({0, 0, 4, 6});
	Sized("Tall", row->gameObject(), 30, 90);
	RectTransform* after = Sized("After", outer->gameObject(), 30, 20);
	Frame();
	// The row's height comes from its own content, 90 + 4 + 6 = 100, and After follows at 100 + 10
	// = 110. Both numbers need the inner group measured before the outer one places its rows.
	ExpectRect(row, {0, 0, 600, 100});
	ExpectRect(after, {0, 110, 600, 20});
}

TEST_F(UiFixture, GroupsFollowChildrenThatComeGoOrSwitchOff) {
	RectTransform* list = Box("List", canvasObject, 0, 0, 200, 500);
	auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
	group->SetChildForceExpandHeight(false);
	// The group now stacks by the children's own heights, the 50 set in plain(), which adds no
	// LayoutElement.
	group->SetChildControlHeight(false);
	auto plain = [&](const char* name) {
		RectTransform* rect = RectTransform::Of(RectTransform::Create(name, list->gameObject()));
		rect->SetSizeDelta({0, 50});
		return rect;
	};
	RectTransform* a = plain("A");
	RectTransform* b = plain("B");
	RectTransform* c = plain("C");
	Frame();
	ExpectRect(c, {0, 100, 200, 50});
	b->gameObject()->SetActive(false);
	Frame();
	ExpectRect(c, {0, 50, 200, 50});
	GameObject::Destroy(a->gameObject());
	// Destruction gets two frames before the gap is checked; switching off got one.
	Frame();
	Frame();
	ExpectRect(c, {0, 0, 200, 50});
	// Moved to another parent: the old group closes the gap.
	RectTransform* other = Box("Other", canvasObject, 300, 0, 200, 500);
	b->gameObject()->SetActive(true);
	Frame();
	// Switched on again, B is back in its place ahead of C and pushes it down by 50.
	ExpectRect(c, {0, 50, 200, 50});
	b->gameObject()->SetParent(other->gameObject(), false);
	Frame();
	ExpectRect(c, {0, 0, 200, 50});
}

TEST_F(UiFixture, AspectFitterKeepsTheRatioInsideOrAroundItsParent) {
	RectTransform* parent = Box("Parent", canvasObject, 0, 0, 400, 300);
	RectTransform* child = RectTransform::Of(RectTransform::Create("Child", parent->gameObject()));
	child->SetSizeDelta({100, 100});
	auto* fitter = child->gameObject()->AddComponent<AspectRatioFitter>();
	// The cases run in order on the same child, and the last two start from the size left by the
	// case before: width 600 gives 600 / 4 = 150, then height 150 gives 150 * 1. Reordering them
	// changes the expected sizes.
	struct Case {
		AspectRatioFitter::AspectMode mode;
		float ratio;
		Vector2 size;
	} cases[] = {{AspectRatioFitter::AspectMode::FitInParent, 2, {400, 200}},
	             {AspectRatioFitter::AspectMode::FitInParent, 0.5f, {150, 300}},
	             {AspectRatioFitter::AspectMode::EnvelopeParent, 2, {600, 300}},
	             {AspectRatioFitter::AspectMode::WidthControlsHeight, 4, {600, 150}},
	             {AspectRatioFitter::AspectMode::HeightControlsWidth, 1, {150, 150}}};
	for (const Case& c : cases) {
		// At ratio 2 in the 400 x 300 parent, fitting takes the full width, since 400 / 2 = 200
		// stays within 300, while enveloping takes the full height, since 300 * 2 = 600 covers
		// 400.
		fitter->SetAspectMode(c.mode);
		fitter->SetAspectRatio(c.ratio);
		Frame();
		EXPECT_FLOAT_EQ(child->Size().x, c.size.x) << static_cast<int>(c.mode);
		EXPECT_FLOAT_EQ(child->Size().y, c.size.y) << static_cast<int>(c.mode);
	}
}
