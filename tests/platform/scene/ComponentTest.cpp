/*
 * Checks the component life cycle on a running scene: hook order, activity passed down the tree,
 * delayed destruction, Refs, messages, lookup by type, and changes made in the middle of a frame.
 * Recorder components write their hooks to the fixture's log; the tests call Frame to run the
 * phases and Take to read and clear what was written. SetActive writes its hooks at once, while
 * Start, the updates and destruction wait for Frame.
 */
#include "SceneFixture.h"
#include "platform/base/Console.h"
#include "platform/scene/Ref.h"

#include <functional>
#include <stdexcept>
#include <utility>

using namespace Engine;
using Log = std::vector<std::string>;

namespace {

class Thrower : public Component {
protected:
	void Update() override { throw std::runtime_error("bad update"); }
};

class Ticker : public Component {
public:
	explicit Ticker(int& ticks) : ticks(ticks) {}

protected:
	void Update() override { ++ticks; }

private:
	int& ticks;
};

} // namespace

TEST_F(SceneFixture, HooksRunInTheEnginesOrder) {
	GameObject* object = GameObject::Create("object");
	object->AddComponent<Recorder>(log, "a");
	object->AddComponent<Recorder>(log, "b");
	EXPECT_EQ(Take(), (Log{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
	Frame();
	// Each phase covers both components before the next begins, and Start comes only in the first
	// frame.
	EXPECT_EQ(Take(), (Log{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
	Frame();
	EXPECT_EQ(Take(), (Log{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
	// Destroy only marks the object: nothing is logged at once, and the components still get a
	// full frame before OnDisable and OnDestroy.
	GameObject::Destroy(object);
	EXPECT_EQ(Take(), Log{});
	Frame();
	EXPECT_EQ(Take(), (Log{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnDisable", "b.OnDisable",
	                       "a.OnDestroy", "b.OnDestroy"}));
}

TEST_F(SceneFixture, InactiveObjectDelaysAwakeAndDisabledComponentDelaysStart) {
	GameObject* object = GameObject::Create("object");
	// An inactive object holds back even Awake, and running a frame does not change that;
	// SetActive(true) then runs Awake and OnEnable at once.
	object->SetActive(false);
	object->AddComponent<Recorder>(log, "a");
	Frame();
	EXPECT_EQ(Take(), Log{});
	object->SetActive(true);
	EXPECT_EQ(Take(), (Log{"a.Awake", "a.OnEnable"}));

	auto* late = object->AddComponent<Recorder>(log, "b");
	// b has had Awake and OnEnable by now but no Start, which waits for the first frame that finds
	// it enabled.
	late->SetEnabled(false);
	Take();
	Frame();
	EXPECT_EQ(Take(), (Log{"a.Start", "a.Update", "a.LateUpdate"}));
	late->SetEnabled(true);
	Frame();
	EXPECT_EQ(Take(), (Log{"b.OnEnable", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(SceneFixture, DeactivatingAParentDisablesTheSubtreeUntilReactivated) {
	GameObject* parent = GameObject::Create("parent");
	GameObject* child = GameObject::Create("child", parent);
	GameObject* hidden = GameObject::Create("hidden", parent);
	// Its own switch is off, so bringing the parent back must not bring it back, and no line of h
	// may show up.
	hidden->SetActive(false);
	parent->AddComponent<Recorder>(log, "p");
	child->AddComponent<Recorder>(log, "c");
	hidden->AddComponent<Recorder>(log, "h");
	Frame();
	Take();

	parent->SetActive(false);
	EXPECT_FALSE(child->ActiveInHierarchy());
	EXPECT_TRUE(child->ActiveSelf());
	EXPECT_EQ(Take(), (Log{"p.OnDisable", "c.OnDisable"}));
	Frame();
	EXPECT_EQ(Take(), Log{});

	parent->SetActive(true);
	EXPECT_FALSE(hidden->ActiveInHierarchy());
	Frame();
	EXPECT_EQ(Take(), (Log{"p.OnEnable", "c.OnEnable", "p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate"}));
}

TEST_F(SceneFixture, RefsTurnAbsentWhenTheDestructionIsCarriedOut) {
	GameObject* parent = GameObject::Create("parent");
	GameObject* child = GameObject::Create("child", parent);
	GameObject* rescued = GameObject::Create("rescued", parent);
	auto* component = child->AddComponent<Recorder>(log, "c");
	Ref<GameObject> parentRef(parent), childRef(child), rescuedRef(rescued);
	Ref<Recorder> componentRef(component);

	GameObject::Destroy(parent);
	// The subtree is taken when the destruction is carried out, so a child moved away between
	// Destroy and the end of the frame survives.
	rescued->SetParent(nullptr);
	EXPECT_TRUE(parent->IsDestroyed());
	// IsDestroyed turns true with the call, but a Ref stays present until the flush in Frame.
	EXPECT_TRUE(parentRef);
	Frame();
	EXPECT_FALSE(parentRef);
	EXPECT_FALSE(childRef);
	EXPECT_FALSE(componentRef);
	EXPECT_EQ(componentRef.Get(), nullptr);
	EXPECT_TRUE(componentRef == nullptr);
	EXPECT_TRUE(rescuedRef);
	EXPECT_EQ(scene.RootObjects(), std::vector<GameObject*>{rescued});
	EXPECT_FALSE(Ref<GameObject>(nullptr));
}

TEST_F(SceneFixture, RemovedComponentEndsAtTheEndOfTheFrame) {
	GameObject* object = GameObject::Create("object");
	auto* component = object->AddComponent<Recorder>(log, "a");
	Ref<Recorder> ref(component);
	Frame();
	Take();
	object->RemoveComponent(component);
	EXPECT_EQ(object->GetComponent<Recorder>(), component);
	Frame();
	EXPECT_EQ(Take(), (Log{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
	EXPECT_FALSE(ref);
	EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
}

TEST_F(SceneFixture, ThrowingHookIsLoggedAndTheFrameGoesOn) {
	Console::Capture capture;
	int ticks = 0;
	GameObject* object = GameObject::Create("object");
	// Goes in first, so that a tick of the component after it proves the Update phase went on.
	object->AddComponent<Thrower>();
	object->AddComponent<Ticker>(ticks);
	Frame();
	EXPECT_EQ(ticks, 1);
	EXPECT_TRUE(capture.Contains("Update of Thrower threw: bad update"));
}

TEST_F(SceneFixture, MessagesReachEveryComponentOfAnActiveObjectOnly) {
	GameObject* object = GameObject::Create("object");
	object->AddComponent<Recorder>(log, "a");
	object->AddComponent<Recorder>(log, "b");
	GameObject* other = GameObject::Create("other");
	other->AddComponent<Recorder>(log, "o");
	other->SetActive(false);
	Take();
	object->SendMessage("Refresh", MakeArgs(4));
	other->SendMessage("Refresh", MakeArgs(4));
	object->SendMessage("Plain");
	EXPECT_EQ(Take(), (Log{"a.message Refresh 4", "b.message Refresh 4", "a.message Plain -1", "b.message Plain -1"}));
}

TEST_F(SceneFixture, FindObjectOfTypeSearchesActiveObjectsDepthFirstInSiblingOrder) {
	GameObject* first = GameObject::Create("first");
	GameObject* inactive = GameObject::Create("inactive", first);
	GameObject* deep = GameObject::Create("deep", first);
	GameObject* second = GameObject::Create("second");
	inactive->SetActive(false);
	auto* hidden = inactive->AddComponent<Recorder>(log, "hidden");
	auto* wanted = deep->AddComponent<Recorder>(log, "deep");
	auto* later = second->AddComponent<Recorder>(log, "second");
	// first has no Recorder and the inactive child is skipped, so deep is met before second.
	EXPECT_EQ(scene.FindObjectOfType<Recorder>(), wanted);
	EXPECT_EQ(scene.FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{wanted, later}));
	EXPECT_EQ(first->GetComponentInChildren<Recorder>(), wanted);
	// With true the inactive child counts too, and it is the earlier sibling.
	EXPECT_EQ(first->GetComponentInChildren<Recorder>(true), hidden);
	EXPECT_EQ(deep->GetComponentInParent<Recorder>(), wanted);
	deep->SetParent(second);
	// The search begins at the object itself, so second's own component wins over that of deep,
	// which is now below it.
	EXPECT_EQ(second->GetComponentInChildren<Recorder>(), later);
	EXPECT_EQ(scene.FindObjectOfType<Thrower>(), nullptr);
}

namespace {

// Runs an action in its Update, once.
class OnUpdate : public Component {
public:
	explicit OnUpdate(std::function<void()> action) : action(std::move(action)) {}

protected:
	void Update() override {
		if (action) {
			// Emptied before the call, so the action cannot run again even if it throws.
			std::exchange(action, nullptr)();
		}
	}

private:
	std::function<void()> action;
};

} // namespace

// The frame's list of components is kept between frames: every change made inside a phase must show in the
// phases after it and in the next frame, in tree order.
TEST_F(SceneFixture, ChangesMadeDuringAFrameReachItsLaterPhasesInTreeOrder) {
	// change runs inside trigger's Update; late lists the LateUpdate lines expected in that same
	// frame, next the Update lines of the frame after.
	struct Case {
		const char* name;
		std::function<void(GameObject* a, GameObject* b)> change;
		Log late;
		Log next;
		bool hideB = true;
	};
	// An added component gets no LateUpdate in the frame it was added in and joins the next one,
	// while a removed one still gets its LateUpdate and is gone from the next. After reorder and
	// reparent b comes before a, once as the earlier sibling and once as the parent.
	const Case cases[] = {
	    {"activate",
	     [](GameObject*, GameObject* b) { b->SetActive(true); },
	     {"a.LateUpdate", "b.LateUpdate"},
	     {"a.Update", "b.Update"}},
	    {"deactivate", [](GameObject* a, GameObject*) { a->SetActive(false); }, {}, {}},
	    {"disable", [](GameObject* a, GameObject*) { a->GetComponent<Recorder>()->SetEnabled(false); }, {}, {}},
	    {"reorder",
	     [](GameObject* a, GameObject*) { a->SetAsLastSibling(); },
	     {"b.LateUpdate", "a.LateUpdate"},
	     {"b.Update", "a.Update"},
	     false},
	    {"reparent",
	     [](GameObject* a, GameObject* b) { a->SetParent(b); },
	     {"b.LateUpdate", "a.LateUpdate"},
	     {"b.Update", "a.Update"},
	     false},
	    {"add",
	     [this](GameObject* a, GameObject*) { a->AddComponent<Recorder>(log, "a2"); },
	     {"a.LateUpdate"},
	     {"a.Update", "a2.Update"}},
	    {"remove",
	     [](GameObject* a, GameObject*) { Component::Destroy(a->GetComponent<Recorder>()); },
	     {"a.LateUpdate"},
	     {}},
	};
	auto only = [](const Log& lines, const char* hook) {
		Log kept;
		for (const std::string& line : lines) {
			// Compares all text after the dot: "LateUpdate" also ends in "Update", so a check of
			// the ending alone would mix the two.
			if (line.substr(line.find('.') + 1) == hook) {
				kept.push_back(line);
			}
		}
		return kept;
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		GameObject* host = GameObject::Create("host");
		GameObject* a = GameObject::Create("a", host);
		GameObject* b = GameObject::Create("b", host);
		a->AddComponent<Recorder>(log, "a");
		b->AddComponent<Recorder>(log, "b");
		Frame();
		// Started, then hidden, as a popup built in advance.
		b->SetActive(!c.hideB);
		// Created after host, so its Update runs after those of a and b, and the change can first
		// show in LateUpdate.
		GameObject* trigger = GameObject::Create("trigger");
		trigger->AddComponent<OnUpdate>([&] { c.change(a, b); });
		Take();
		Frame();
		EXPECT_EQ(only(Take(), "LateUpdate"), c.late);
		Frame();
		EXPECT_EQ(only(Take(), "Update"), c.next);
		GameObject::Destroy(host);
		GameObject::Destroy(trigger);
		// Carries out the destruction, so the next case starts without these objects; Take then
		// drops the lines this wrote.
		Frame();
		Take();
	}
}
