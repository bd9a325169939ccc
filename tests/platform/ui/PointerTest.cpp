#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

#include <string>
#include <vector>

using namespace Engine;

namespace {

std::vector<std::string>* journal = nullptr;

// Records the pointer events it gets, by kind, into the journal.
class PressRecorder : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
	void OnPointerDown(PointerEventData&) override { journal->push_back(gameObject()->Name() + " down"); }
	void OnPointerUp(PointerEventData&) override { journal->push_back(gameObject()->Name() + " up"); }
};

class ClickRecorder : public Component, public IPointerClickHandler {
public:
	void OnPointerClick(PointerEventData&) override { journal->push_back(gameObject()->Name() + " click"); }
};

// A scroll view inside another that scrolls the other axis: it keeps a drag that starts mostly along its
// own axis and hands any other drag, whole, to the outer view.
class NestedScroll : public ScrollRect {
public:
	ScrollRect* parentScroll = nullptr;
	bool isSelf = true;

	void OnBeginDrag(PointerEventData& data) override {
		const Vector2 d = data.position - data.pressPosition;
		const bool mine = vertical ? std::abs(d.x) < std::abs(d.y) : std::abs(d.x) > std::abs(d.y);
		isSelf = mine;
		mine ? ScrollRect::OnBeginDrag(data) : parentScroll->OnBeginDrag(data);
	}
	void OnDrag(PointerEventData& data) override { isSelf ? ScrollRect::OnDrag(data) : parentScroll->OnDrag(data); }
	void OnEndDrag(PointerEventData& data) override {
		isSelf ? ScrollRect::OnEndDrag(data) : parentScroll->OnEndDrag(data);
		isSelf = true;
	}
};

} // namespace

class PointerTest : public UiFixture {
protected:
	void SetUp() override {
		UiFixture::SetUp();
		journal = &events;
	}
	void TearDown() override {
		journal = nullptr;
		UiFixture::TearDown();
	}
	Image* Target(RectTransform* rect) { return rect->gameObject()->AddComponent<Image>(); }

	std::vector<std::string> events;
};

TEST_F(PointerTest, EventsGoToTheNearestHandlerOfTheirKindOnTheTopmostTarget) {
	RectTransform* parent = Box("Parent", canvasObject, 100, 100, 400, 400);
	Target(parent);
	parent->gameObject()->AddComponent<ClickRecorder>();
	RectTransform* child = Box("Child", parent->gameObject(), 0, 0, 200, 200);
	Target(child);
	RectTransform* cover = Box("Cover", canvasObject, 400, 100, 100, 100);
	Target(cover)->SetRaycastTarget(false);

	// The child has no handlers: the parent gets the click.
	Tap({150, 150});
	EXPECT_EQ(events, (std::vector<std::string>{"Parent click"}));
	// A child that handles press takes the press, and the parent's click does not fire.
	child->gameObject()->AddComponent<PressRecorder>();
	events.clear();
	Tap({150, 150});
	EXPECT_EQ(events, (std::vector<std::string>{"Child down", "Child up"}));
	// A graphic that is not a raycast target lets the ray through.
	events.clear();
	Tap({450, 150});
	EXPECT_EQ(events, (std::vector<std::string>{"Parent click"}));
	// A canvas group that does not block raycasts hides the subtree from the pointer.
	parent->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
	events.clear();
	Tap({150, 150});
	EXPECT_TRUE(events.empty());
}

TEST_F(PointerTest, ButtonClicksOnlyWhenReleasedOverItWithoutADrag) {
	RectTransform* rect = Box("Button", canvasObject, 100, 100, 300, 100);
	Target(rect);
	auto* button = rect->gameObject()->AddComponent<Button>();
	int clicks = 0;
	button->onClick.Add([&clicks] { ++clicks; });
	Tap({200, 150});
	EXPECT_EQ(clicks, 1);
	// Released elsewhere.
	Press({200, 150});
	Frame();
	MoveTo({200, 400});
	Release({200, 400});
	Frame();
	EXPECT_EQ(clicks, 1);
	// Not interactable, itself or through a group.
	button->SetInteractable(false);
	Tap({200, 150});
	button->SetInteractable(true);
	rect->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
	Tap({200, 150});
	EXPECT_EQ(clicks, 1);
	// A press and release within one frame is a tap too.
	rect->gameObject()->GetComponent<CanvasGroup>()->interactable = true;
	Press({200, 150});
	Release({200, 150});
	Frame();
	EXPECT_EQ(clicks, 2);
}

TEST_F(PointerTest, ToggleFlipsOncePerTap) {
	RectTransform* rect = Box("Toggle", canvasObject, 100, 100, 100, 100);
	Target(rect);
	RectTransform* check = Box("Check", rect->gameObject(), 10, 10, 80, 80);
	auto* mark = Target(check);
	mark->SetRaycastTarget(false);
	auto* toggle = rect->gameObject()->AddComponent<Toggle>();
	toggle->SetGraphic(mark);
	std::vector<bool> changes;
	toggle->onValueChanged.Add([&changes](bool on) { changes.push_back(on); });
	Tap({150, 150});
	EXPECT_TRUE(toggle->isOn());
	EXPECT_TRUE(mark->Enabled());
	Tap({150, 150});
	Tap({150, 150});
	EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
	toggle->SetIsOnWithoutNotify(false);
	EXPECT_FALSE(mark->Enabled());
	EXPECT_EQ(changes.size(), 3u);
}

TEST_F(PointerTest, SliderFollowsPressAndDragAlongItsWidth) {
	RectTransform* rect = Box("Slider", canvasObject, 100, 100, 400, 40);
	Target(rect);
	auto* slider = rect->gameObject()->AddComponent<Slider>();
	slider->SetMaxValue(10);
	slider->SetWholeNumbers(true);
	std::vector<float> values;
	slider->onValueChanged.Add([&values](float v) { values.push_back(v); });
	Drag({200, 120}, {460, 120}, 2);
	EXPECT_EQ(values, (std::vector<float>{3, 6, 9}));
}

TEST_F(PointerTest, DragScrollsContentThenElasticEndsSpringBack) {
	RectTransform* view = Box("View", canvasObject, 0, 0, 400, 400);
	Target(view);
	view->gameObject()->AddComponent<RectMask2D>();
	auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
	scroll->horizontal = false;
	RectTransform* content = RectTransform::Of(RectTransform::Create("Content", view->gameObject()));
	content->SetAnchorMin({0, 1});
	content->SetAnchorMax({1, 1});
	content->SetPivot({0.5f, 1});
	content->SetSizeDelta({0, 1200});
	scroll->SetContent(content);
	RectTransform* row = Box("Row", content->gameObject(), 0, 1100, 400, 100);
	Target(row)->SetRaycastTarget(false);
	std::vector<Vector2> reported;
	scroll->onValueChanged.Add([&reported](Vector2 p) { reported.push_back(p); });
	Frame();
	EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

	// Dragging up by 300 moves the content up by 300 (the drag threshold does not eat movement).
	Press({200, 50});
	Frame();
	for (float y : {100.0f, 200.0f, 350.0f}) {
		MoveTo({200, y});
		Frame();
	}
	EXPECT_NEAR(content->anchoredPosition().y, 300, 0.5f);
	Release({200, 350});
	Frame();
	EXPECT_FALSE(reported.empty());
	EXPECT_GT(scroll->velocity().y, 0);
	app->RunFor(3);
	EXPECT_EQ(scroll->velocity().y, 0);
	EXPECT_GT(content->anchoredPosition().y, 300);
	EXPECT_LE(content->anchoredPosition().y, 800.01f);

	// Past the top end the content rubber-bands, then springs back to the end.
	scroll->SetVerticalNormalizedPosition(1);
	Drag({200, 350}, {200, 50});
	EXPECT_LT(content->anchoredPosition().y, 0);
	EXPECT_GT(content->anchoredPosition().y, -300);
	app->RunFor(2);
	EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5f);

	// Clipped by the mask: a row scrolled out of the view takes no rays.
	scroll->SetVerticalNormalizedPosition(0);
	Frame();
	EXPECT_EQ(EventSystem::RaycastTop({200, 200}), view->gameObject());
	// Disabled, it does not scroll.
	scroll->SetEnabled(false);
	const float before = content->anchoredPosition().y;
	Drag({200, 50}, {200, 350});
	EXPECT_FLOAT_EQ(content->anchoredPosition().y, before);
}

TEST_F(PointerTest, ScrollViewInsideScrollViewTakesOnlyDragsAlongItsAxis) {
	RectTransform* pagerView = Box("Pager", canvasObject, 0, 0, 400, 400);
	Target(pagerView);
	auto* pager = pagerView->gameObject()->AddComponent<ScrollRect>();
	pager->vertical = false;
	pager->inertia = false;
	RectTransform* pages = Box("Pages", pagerView->gameObject(), 0, 0, 1200, 400);
	pager->SetContent(pages);

	RectTransform* listView = Box("List", pages->gameObject(), 0, 0, 400, 400);
	Target(listView);
	auto* list = listView->gameObject()->AddComponent<NestedScroll>();
	list->horizontal = false;
	list->inertia = false;
	list->parentScroll = pager;
	RectTransform* rows = Box("Rows", listView->gameObject(), 0, -800, 400, 1200);
	list->SetContent(rows);
	Frame();

	// Mostly vertical: the inner list scrolls, the pager stays.
	Drag({200, 100}, {230, 300});
	EXPECT_NEAR(rows->anchoredPosition().y, -600, 0.5f);
	EXPECT_FLOAT_EQ(pages->anchoredPosition().x, 0);
	// Mostly horizontal: the whole drag moves the pager, even when it turns vertical later.
	Press({300, 200});
	Frame();
	MoveTo({250, 210});
	Frame();
	MoveTo({100, 400});
	Frame();
	Release({100, 400});
	Frame();
	EXPECT_NEAR(pages->anchoredPosition().x, -200, 0.5f);
	EXPECT_NEAR(rows->anchoredPosition().y, -600, 0.5f);
}

TEST_F(PointerTest, MouseIsTheFirstTouchAndMultiTouchCanBeSwitchedOff) {
	Press({10, 20});
	EXPECT_EQ(Input::touchCount(), 1);
	EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
	EXPECT_EQ(Input::GetTouch(0).position, (Vector2{10, 20}));
	SDL_Event finger{};
	finger.type = SDL_FINGERDOWN;
	finger.tfinger.fingerId = 77;
	finger.tfinger.x = 0.5f;
	finger.tfinger.y = 0.5f;
	Input::FeedSdlEvent(finger);
	EXPECT_EQ(Input::touchCount(), 2);
	Release({10, 20});
	finger.type = SDL_FINGERUP;
	Input::FeedSdlEvent(finger);
	Frame();
	EXPECT_EQ(Input::touchCount(), 0);

	Input::SetMultiTouchEnabled(false);
	Press({10, 20});
	finger.type = SDL_FINGERDOWN;
	Input::FeedSdlEvent(finger);
	EXPECT_EQ(Input::touchCount(), 1);
	Input::SetMultiTouchEnabled(true);
}

TEST_F(PointerTest, EscapeIsTheBackKeyForOneFrame) {
	SDL_Event key{};
	key.type = SDL_KEYDOWN;
	key.key.keysym.sym = SDLK_ESCAPE;
	Input::FeedSdlEvent(key);
	EXPECT_TRUE(Input::BackKeyDown());
	Frame();
	EXPECT_FALSE(Input::BackKeyDown());
}
