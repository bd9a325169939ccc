/*
 * Checks how anchors, pivot, position and size turn into screen rectangles, how points convert
 * between screen and local space, and how canvases scale and sort. Expected corners are in screen
 * units with y counting up, and the fixture's canvas has scale 1, so local sizes and screen sizes
 * agree until a test sets its own scale. Geometry tests set the properties, run a frame and then
 * compare the world corners.
 */
#include "UiFixture.h"

#include <cmath>

using namespace Engine;

namespace {

// Filled by position in the tables below, so the order of the fields matters.
struct RectCase {
	Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
	// Expected world corners: bottom-left and top-right.
	Vector2 bottomLeft, topRight;
};

void ExpectNear(Vector2 actual, Vector2 expected) {
	EXPECT_NEAR(actual.x, expected.x, 0.01f);
	EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

} // namespace

TEST_F(UiFixture, RectanglesFollowAnchorsPivotPositionAndSize) {
	// A 400 x 300 parent whose lower-left corner is at (100, 200) on screen.
	RectTransform* parent = Box("Parent", canvasObject, 100, 200, 400, 300);
	// The size is the anchored area plus sizeDelta. In the third case 400 - 20 by 300 - 40 gives
	// 380 x 260, and the centred pivot splits the loss evenly, 10 at each side and 20 at top and
	// bottom. In the fourth the pivot lies 10 inside the parent's top-right corner, at (490, 490),
	// and the 50 x 60 box extends left and down from it.
	const RectCase cases[] = {
	    {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 325}, {350, 375}},
	    {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 200}, {500, 500}},
	    {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {110, 220}, {490, 480}},
	    {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 60}, {440, 430}, {490, 490}},
	    {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {100, 420}, {500, 500}},
	    {{0, 0}, {0, 0}, {0, 0}, {30, 40}, {10, 20}, {130, 240}, {140, 260}},
	};
	for (const RectCase& c : cases) {
		RectTransform* rect = RectTransform::Of(RectTransform::Create("Child", parent->gameObject()));
		rect->SetAnchorMin(c.anchorMin);
		rect->SetAnchorMax(c.anchorMax);
		rect->SetPivot(c.pivot);
		rect->SetAnchoredPosition(c.anchoredPosition);
		rect->SetSizeDelta(c.sizeDelta);
		Frame();
		Vector3 corners[4];
		rect->GetWorldCorners(corners);
		ExpectNear({corners[0].x, corners[0].y}, c.bottomLeft);
		// Corners run from bottom-left through top-left to top-right, so index 2 is the one
		// opposite index 0.
		ExpectNear({corners[2].x, corners[2].y}, c.topRight);
	}
}

TEST_F(UiFixture, OffsetsMoveEdgesAndKeepTheOthers) {
	RectTransform* parent = Box("Parent", canvasObject, 0, 0, 400, 300);
	RectTransform* rect = RectTransform::Of(RectTransform::Create("Child", parent->gameObject()));
	rect->Stretch();
	rect->SetOffsetMin({10, 20});
	rect->SetOffsetMax({-30, -40});
	// Read back after both setters, to show that the second did not disturb the first edge.
	ExpectNear(rect->offsetMin(), {10, 20});
	ExpectNear(rect->offsetMax(), {-30, -40});
	const RectF r = rect->rect();
	// 400 - 10 - 30 = 360 wide and 300 - 20 - 40 = 240 high.
	EXPECT_FLOAT_EQ(r.width, 360);
	EXPECT_FLOAT_EQ(r.height, 240);
	Frame();
	Vector3 corners[4];
	rect->GetWorldCorners(corners);
	ExpectNear({corners[0].x, corners[0].y}, {10, 20});
	ExpectNear({corners[2].x, corners[2].y}, {370, 260});
}

TEST_F(UiFixture, ScreenPointsConvertThroughScaleAndRotation) {
	RectTransform* rect = Box("Turned", canvasObject, 500, 500, 200, 100);
	rect->SetPivot({0.5f, 0.5f});
	rect->SetLocalScale({2, 2, 1});
	rect->SetLocalRotation(90);
	Frame();
	// Pivot at (500, 500) on screen; local +x points up the screen after the quarter turn.
	Vector2 local;
	// The point is 100 above the pivot; undoing the turn and the scale of 2 gives 50 along local
	// x.
	ASSERT_TRUE(rect->ScreenPointToLocalPoint({500, 600}, local));
	ExpectNear(local, {50, 0});
	ExpectNear(rect->LocalToScreenPoint({50, 0}), {500, 600});
	// Turned and doubled, the box covers x 400 to 600 and y 300 to 700. Without the turn both
	// answers would be reversed.
	EXPECT_TRUE(rect->ContainsScreenPoint({500, 690}));
	EXPECT_FALSE(rect->ContainsScreenPoint({620, 500}));
	// A zero scale cannot be undone, so the conversion has to report failure.
	rect->SetLocalScale({0, 0, 1});
	EXPECT_FALSE(rect->ScreenPointToLocalPoint({500, 500}, local));
}

TEST_F(UiFixture, CanvasScalerMatchesWidthHeightOrABlend) {
	CanvasScaler scaler;
	struct Case {
		float width, height, match, factor;
	} cases[] = {{1080, 1920, 0, 1},
	             {540, 960, 0, 0.5f},
	             {1080, 2400, 0, 1},
	             {1080, 2400, 1, 1.25f},
	             {2160, 1920, 0.5f, std::sqrt(2.0f)}};
	// A match of 0 follows the width and 1 the height: 2400 / 1920 = 1.25. The blend is a
	// geometric mean: factors 2 and 1 at one half give the square root of 2, not 1.5.
	for (const Case& c : cases) {
		scaler.matchWidthOrHeight = c.match;
		EXPECT_NEAR(scaler.ComputeScaleFactor(c.width, c.height), c.factor, 1e-4f) << c.width << "x" << c.height;
	}
	Frame();
	EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
	EXPECT_FLOAT_EQ(root->Size().x, 1080);
	EXPECT_FLOAT_EQ(root->Size().y, 1920);
}

TEST_F(UiFixture, CanvasesDrawBySortOrderAndJoinOrLeaveAtRunTime) {
	GameObject* top = RectTransform::Create("Top");
	auto* topCanvas = top->AddComponent<Canvas>();
	topCanvas->SetSortingOrder(5);
	GameObject* nested = RectTransform::Create("Nested", canvasObject);
	auto* nestedCanvas = nested->AddComponent<Canvas>();
	// The nested canvas is absent from the list until it overrides sorting.
	EXPECT_EQ(Canvas::InDrawOrder(), (std::vector<Canvas*>{canvas, topCanvas}));
	nestedCanvas->SetOverrideSorting(true);
	nestedCanvas->SetSortingOrder(10);
	EXPECT_EQ(Canvas::InDrawOrder(), (std::vector<Canvas*>{canvas, topCanvas, nestedCanvas}));
	top->SetActive(false);
	// Switching a canvas off takes effect at once, with no frame in between; the destroyed one
	// below is checked after a frame.
	EXPECT_EQ(Canvas::InDrawOrder(), (std::vector<Canvas*>{canvas, nestedCanvas}));
	GameObject::Destroy(nested);
	Frame();
	EXPECT_EQ(Canvas::InDrawOrder(), (std::vector<Canvas*>{canvas}));
}
