/*
 * Checks how a ScreenManager moves between screens: the order of the hooks, the back stack, the
 * time spent on a screen and the animated transitions. Four journal screens and the manager's
 * hooks write into one shared vector, so the order across screens can be compared as a list. The
 * fixture runs one frame before each test so that the screens are initialised and hidden, then
 * empties the journal. Transition tests set a type on one screen and step the app to look at it
 * part-way and after the end. Some tests call the hide and show methods of a screen directly,
 * without a switch.
 */
#include "core/pages/ScreenManager.h"

#include "CoreSceneFixture.h"
#include "core/pages/Screen.h"
#include "platform/base/Console.h"
#include "platform/base/WallClock.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Pelkan;
using Type = Screen::TransitionInfo::Type;

namespace {

// A screen that writes its hooks into a shared journal.
class JournalScreen : public Screen {
public:
	JournalScreen(std::string id, std::vector<std::string>* journal) : id(std::move(id)), journal(journal) {}

	std::string Id() const override { return id; }
	void BeforeFirstShow() override { journal->push_back("first " + id); }
	// IsFirstShow is read after the base call, so the record holds the value that is in force for
	// this show.
	void BeforeShow(const Engine::Args& inData) override {
		Screen::BeforeShow(inData);
		firstShowSeen.push_back(IsFirstShow);
		journal->push_back("before show " + id);
	}
	void BeforeHide() override {
		Screen::BeforeHide();
		journal->push_back("before hide " + id);
	}
	void Show(bool back, bool immediate) override {
		Screen::Show(back, immediate);
		journal->push_back("show " + id + (back ? " back" : ""));
	}
	// Written after the base call. An immediate back move of Home gives "hide Home back now"; Show
	// leaves the immediate flag out of its entry.
	void Hide(bool back, bool immediate) override {
		Screen::Hide(back, immediate);
		journal->push_back("hide " + id + (back ? " back" : "") + (immediate ? " now" : ""));
	}

	std::vector<std::optional<bool>> firstShowSeen;

private:
	std::string id;
	std::vector<std::string>* journal;
};

class ScreenManagerTest : public CoreSceneFixture {
protected:
	ScreenManagerTest() {
		Engine::Tweens::Install(app);
		Engine::WallClock::SetSource([this] { return now; });
		Engine::GameObject* root = Engine::RectTransform::Create("Screens");
		manager = root->AddComponent<ScreenManager>();
		for (const char* id : {"Home", "Game", "Map", "Shop"}) {
			Engine::GameObject* object = Engine::RectTransform::Create(id, root);
			// The width matters to the swipe, which moves a screen by 1080 units.
			Engine::RectTransform::Of(object)->SetSizeDelta({1080, 1920});
			manager->screens.push_back(object->AddComponent<JournalScreen>(id, &journal));
		}
		manager->AfterHide = [this](const std::string& id) { journal.push_back("after hide " + id); };
		manager->OnSwitching = [this](Screen* from, Screen* to) {
			journal.push_back("switching " + from->Id() + ">" + to->Id());
		};
		manager->AfterShow = [this](Screen* screen) { journal.push_back("after show " + screen->Id()); };
		// Lets the screens go through their first frame, and the clear drops whatever they
		// journalled on the way, so a test's list begins with its own first move.
		app.Step(0.01);
		journal.clear();
	}
	~ScreenManagerTest() override {
		Engine::Tweens::KillAll();
		// The clock source captures this and must not outlive the fixture.
		Engine::WallClock::Reset();
	}

	// Returns null for an id that isn't among the four; the helpers below use the result
	// unchecked, so pass them known ids.
	JournalScreen* Get(const std::string& id) {
		for (Screen* screen : manager->screens) {
			if (screen->Id() == id) {
				return static_cast<JournalScreen*>(screen);
			}
		}
		return nullptr;
	}
	// Sets one type for both directions and switches each direction on separately. Durations stay
	// as they are.
	void Animate(const std::string& id, Type type, bool show, bool hide) {
		Get(id)->showTransition.animate = show;
		Get(id)->showTransition.animationType = type;
		Get(id)->hideTransition.animate = hide;
		Get(id)->hideTransition.animationType = type;
	}
	float Alpha(const std::string& id) { return Get(id)->CanvasGroup()->alpha; }
	bool Active(const std::string& id) { return Get(id)->gameObject()->ActiveSelf(); }

	Engine::DateTime now{2026, 3, 1, 9, 0, 0};
	std::vector<std::string> journal;
	ScreenManager* manager = nullptr;
};

} // namespace

// The frame has already run in the fixture's constructor. Initialising the screens doesn't choose
// one, so the current id is still empty.
TEST_F(ScreenManagerTest, FirstFrameLeavesEveryScreenInitialisedHiddenAndInactive) {
	for (Screen* screen : manager->screens) {
		EXPECT_TRUE(screen->IsInitialized);
		EXPECT_FALSE(screen->gameObject()->ActiveSelf());
		EXPECT_FLOAT_EQ(screen->CanvasGroup()->alpha, 0);
		EXPECT_FALSE(screen->CanvasGroup()->blocksRaycasts);
	}
	EXPECT_EQ(manager->CurrentScreenId(), "");
}

TEST_F(ScreenManagerTest, SwitchRunsTheHooksInOrder) {
	// No screen is current yet, so there is nothing to hide and no switching entry is written.
	manager->Show("Home");
	EXPECT_EQ(journal, (std::vector<std::string>{"first Home", "before show Home", "show Home", "after show Home"}));
	journal.clear();
	manager->Show("Game", {});
	// The old screen is completely hidden before the new one hears anything, and OnSwitching falls
	// between the two.
	EXPECT_EQ(journal,
	          (std::vector<std::string>{"before hide Home", "hide Home", "after hide Home", "switching Home>Game",
	                                    "first Game", "before show Game", "show Game", "after show Game"}));
	EXPECT_EQ(manager->PreScreenId, "Home");
	EXPECT_TRUE(Active("Game"));
	EXPECT_FALSE(Active("Home"));
	EXPECT_FLOAT_EQ(Alpha("Game"), 1);
}

TEST_F(ScreenManagerTest, BackStackFollowsEachMove) {
	struct Case {
		const char* name;
		std::function<void(ScreenManager&)> moves;
		std::string current;
		std::vector<std::string> stack;
	};
	const Case cases[] = {
	    {"forward moves push",
	     [](ScreenManager& m) {
		     m.Show("Game");
		     m.Show("Map");
	     },
	     "Map",
	     {"Home", "Game"}},
	    {"back pops",
	     [](ScreenManager& m) {
		     m.Show("Game");
		     m.Show("Map");
		     // Going to Map had pushed Game, so Back returns to Game and takes it off the stack.
		     m.Back();
	     },
	     "Game",
	     {"Home"}},
	    {"home clears after its own push",
	     [](ScreenManager& m) {
		     m.Show("Game");
		     m.Show("Map");
		     // Leaving Map pushes it first, and arriving at Home then empties the whole stack.
		     m.Show("Home");
	     },
	     "Home",
	     {}},
	    {"home as a back move clears",
	     [](ScreenManager& m) {
		     m.Show("Game");
		     m.Show("Map");
		     m.Home();
	     },
	     "Home",
	     {}},
	    {"back move pushes nothing",
	     [](ScreenManager& m) {
		     m.Show("Game");
		     // The second argument marks a back move, so Game is left without being pushed.
		     m.Show("Map", true, false, {});
	     },
	     "Map",
	     {"Home"}},
	    {"back to an id drops what lies above",
	     [](ScreenManager& m) {
		     m.Show("Game");
		     m.Show("Map");
		     m.Show("Shop");
		     // The stack is Home, Game, Map at this point. Map is dropped, and Game leaves the
		     // stack too because it becomes the current screen.
		     m.BackTo("Game");
	     },
	     "Game",
	     {"Home"}},
	    {"back to a missing id goes home",
	     [](ScreenManager& m) {
		     m.Show("Game");
		     m.Show("Map");
		     // Shop is a registered screen but was never visited, so it isn't on the stack and the
		     // move falls back to Home.
		     m.BackTo("Shop");
	     },
	     "Home",
	     {}},
	    {"same id does nothing",
	     [](ScreenManager& m) {
		     m.Show("Game");
		     m.Show("Game");
	     },
	     "Game",
	     {"Home"}},
	    {"force show pushes its own id",
	     [](ScreenManager& m) {
		     m.Show("Game");
		     // Unlike Show, this doesn't stop at the screen that is already current: it shows Game
		     // again and pushes Game as the screen being left.
		     m.ForceShow("Game");
	     },
	     "Game",
	     {"Home", "Game"}},
	    {"unknown id changes nothing",
	     [](ScreenManager& m) {
		     m.Show("Game");
		     m.Show("LevelMapPageOld");
	     },
	     "Game",
	     {"Home"}},
	    {"remove top",
	     [](ScreenManager& m) {
		     m.Show("Game");
		     m.Show("Map");
		     // Takes Game off the stack without a move, so Map stays on screen.
		     m.RemoveTop();
	     },
	     "Map",
	     {"Home"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Brings each case to the same start, Home current and an empty stack, whatever the case
		// before it left behind.
		manager->Home();
		manager->Show("Home", true, true, {});
		manager->ClearBackStack();
		c.moves(*manager);
		EXPECT_EQ(manager->CurrentScreenId(), c.current);
		EXPECT_EQ(manager->backStack, c.stack);
		for (Screen* screen : manager->screens) {
			EXPECT_EQ(screen->gameObject()->ActiveSelf(), screen->Id() == c.current) << screen->Id();
		}
	}
}

TEST_F(ScreenManagerTest, FailedMovesLogAndKeepTheCurrentScreen) {
	manager->Show("Home");
	Engine::Console::Capture capture;
	// The first Show had no screen to leave and so pushed nothing, which is why Back has nowhere
	// to go.
	manager->Back();
	manager->Show("SynchronizeConfirmPopup");
	EXPECT_TRUE(capture.Contains("没有可回退的页面"));
	EXPECT_TRUE(capture.Contains("页面[SynchronizeConfirmPopup]不存在"));
	EXPECT_EQ(manager->CurrentScreenId(), "Home");
}

TEST_F(ScreenManagerTest, FirstShowIsUnsetThenTrueOnceThenFalse) {
	JournalScreen* game = Get("Game");
	EXPECT_FALSE(game->IsFirstShow.has_value());
	manager->Show("Game");
	manager->Show("Map");
	manager->Show("Game");
	manager->ForceShow("Game");
	// Three shows reach BeforeShow: the first visit, the return from Map and the forced one. Only
	// the first sees true.
	EXPECT_EQ(game->firstShowSeen, (std::vector<std::optional<bool>>{true, false, false}));
	EXPECT_EQ(std::count(journal.begin(), journal.end(), "first Game"), 1);
}

TEST_F(ScreenManagerTest, ResidenceTimeIsTheStayOfThePreviousScreen) {
	manager->Show("Home");
	now = now.AddSeconds(12.5);
	manager->Show("Game");
	EXPECT_DOUBLE_EQ(manager->ResidenceTime.TotalSeconds(), 12.5);
	now = now.AddSeconds(3);
	manager->Show("Map");
	// Counted from the show of Game alone; the 12.5 s on Home are not added.
	EXPECT_DOUBLE_EQ(manager->ResidenceTime.TotalSeconds(), 3);
}

TEST_F(ScreenManagerTest, AnimatedHideStaysVisibleUntilItsEndThenDeactivates) {
	for (Type type : {Type::Fade, Type::Swipe, Type::Zoom}) {
		SCOPED_TRACE(static_cast<int>(type));
		manager->Show("Home", true, true, {});
		Animate("Home", type, false, true);
		manager->Show("Game");
		app.Step(0.1);
		// The switch to Game is already done, but Home has to stay active or its exit could not be
		// seen.
		EXPECT_TRUE(Active("Home"));
		EXPECT_TRUE(Get("Home")->gameObject()->ActiveInHierarchy());
		app.RunFor(0.6);
		EXPECT_FALSE(Active("Home"));
		EXPECT_FLOAT_EQ(Alpha("Home"), 0);
		// Puts Home back to full scale and no transition so that one type can't influence the
		// next. The zoom, for one, ends at scale 0.
		Animate("Home", Type::None, false, false);
		Get("Home")->transform()->SetLocalScale(Engine::Vector3::One());
	}
}

TEST_F(ScreenManagerTest, ShowDuringAnAnimatedHideKeepsTheScreenUp) {
	for (Type type : {Type::Fade, Type::Swipe, Type::Zoom}) {
		SCOPED_TRACE(static_cast<int>(type));
		manager->Show("Home", true, true, {});
		Animate("Home", type, false, true);
		manager->Show("Game");
		app.Step(0.1);
		// Home comes back 0.1 s into its own exit. The run of 1 s goes past the end that exit
		// would have had, so a leftover tween would show as a lost alpha, blocked input or an
		// inactive object.
		manager->Show("Home", true, false, {});
		app.RunFor(1);
		EXPECT_TRUE(Active("Home"));
		EXPECT_FLOAT_EQ(Alpha("Home"), 1);
		EXPECT_TRUE(Get("Home")->CanvasGroup()->blocksRaycasts);
		Animate("Home", Type::None, false, false);
		Get("Home")->transform()->SetLocalScale(Engine::Vector3::One());
		// Swipe moves the anchored position and zoom the scale, so both are restored before the
		// next type.
		Engine::RectTransform::Of(Get("Home")->gameObject())->SetAnchoredPosition({0, 0});
	}
}

// A forward move travels left: the new screen comes from +1080 to 0 and the old one goes from 0 to
// -1080. A back move mirrors both.
TEST_F(ScreenManagerTest, SwipeComesInAndGoesOutByTheWidthOnTheSideOfTheMove) {
	struct Case {
		bool show;
		bool back;
		float start;
		float end;
	};
	const Case cases[] = {
	    {true, false, 1080, 0},
	    {true, true, -1080, 0},
	    {false, false, 0, -1080},
	    {false, true, 0, 1080},
	};
	Screen* map = Get("Map");
	Engine::RectTransform* rect = Engine::RectTransform::Of(map->gameObject());
	Animate("Map", Type::Swipe, true, true);
	map->showTransition.animationDuration = 0.5f;
	map->hideTransition.animationDuration = 0.5f;
	for (const Case& c : cases) {
		SCOPED_TRACE(std::to_string(c.show) + std::to_string(c.back));
		// Map is inactive after the first frame, and with no manager involved here the test has to
		// switch it on itself.
		map->gameObject()->SetActive(true);
		c.show ? map->Show(c.back, false) : map->SetScreenInvisible(c.back, false);
		// Read before any frame runs, so the call itself must set the start. The last case shows
		// it: the one before ended at -1080, yet this one starts at 0.
		EXPECT_FLOAT_EQ(rect->anchoredPosition().x, c.start);
		app.RunFor(0.6);
		EXPECT_FLOAT_EQ(rect->anchoredPosition().x, c.end);
	}
}

TEST_F(ScreenManagerTest, ImmediateAnimatedHideIsInvisibleAtOnce) {
	manager->Show("Home", true, true, {});
	Animate("Home", Type::Zoom, false, true);
	manager->Show("Game", false, true, {});
	EXPECT_FALSE(Active("Home"));
	EXPECT_FLOAT_EQ(Alpha("Home"), 0);
	// The zoom's own scale-down still runs its 0.25 s.
	app.Step(0.1);
	// The scale is still on its way although the object is already inactive, so the tween doesn't
	// depend on the object being active.
	float midway = Get("Home")->transform()->LocalScale().x;
	EXPECT_GT(midway, 0);
	EXPECT_LT(midway, 1);
	app.RunFor(0.3);
	EXPECT_FLOAT_EQ(Get("Home")->transform()->LocalScale().x, 0);
}

TEST_F(ScreenManagerTest, CoveringPopupHidesTheCurrentScreenOnceAndBringsItBack) {
	manager->Show("Home");
	Animate("Home", Type::Fade, false, true);
	int transitions = 0;
	Get("Home")->hideTransition.onTransition.Add(Engine::Delegate<>([&transitions] { ++transitions; }));
	manager->HideCurrentScreen();
	// The screen is already hidden, so this second call must not start the transition again.
	manager->HideCurrentScreen();
	EXPECT_EQ(transitions, 1);
	app.RunFor(0.6);
	// Unlike a switch, covering leaves the object active after the fade; alpha and IsActive are
	// what mark it as hidden.
	EXPECT_TRUE(Active("Home"));
	EXPECT_FLOAT_EQ(Alpha("Home"), 0);
	EXPECT_FALSE(Get("Home")->IsActive);
	manager->ShowCurrentScreen();
	EXPECT_TRUE(Get("Home")->IsActive);
	EXPECT_FLOAT_EQ(Alpha("Home"), 1);
	journal.clear();
	manager->ShowCurrentScreen();
	EXPECT_TRUE(journal.empty());
}
