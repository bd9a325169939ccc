/*
 * Checks how long a routine started through a component lives. Deactivating the object or its
 * parent ends it at once, destruction ends it with the frame, and disabling only the component
 * leaves it running. The tests count the steps of an endless routine and ask its handle whether it
 * still runs.
 */
#include "SceneFixture.h"
#include "platform/base/Console.h"

using namespace Engine;

namespace {

Routine Forever(int& steps) {
	for (;;) {
		// The wait comes before the count, so starting the routine adds nothing and each frame
		// adds one.
		co_await Wait::NextFrame();
		++steps;
	}
}

class Host : public Component {};

} // namespace

TEST_F(SceneFixture, HostedRoutineStopsWhenItsObjectIsDeactivatedOrDestroyed) {
	struct Case {
		const char* name;
		void (*end)(GameObject* object);
		// Destruction lands at the end of the frame, so the routine still takes that frame's step.
		int steps;
	};
	const Case cases[] = {
	    {"deactivated", [](GameObject* object) { object->SetActive(false); }, 1},
	    {"parent deactivated", [](GameObject* object) { object->Parent()->SetActive(false); }, 1},
	    {"destroyed", [](GameObject* object) { GameObject::Destroy(object); }, 2},
	    {"component destroyed", [](GameObject* object) { Component::Destroy(object->GetComponent<Host>()); }, 2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		GameObject* parent = GameObject::Create("parent");
		GameObject* object = GameObject::Create("object", parent);
		int steps = 0;
		RoutineHandle handle = object->AddComponent<Host>()->StartCoroutine(Forever(steps));
		Frame();
		EXPECT_EQ(steps, 1);
		c.end(object);
		Frame();
		// A second frame shows that the count no longer grows, also in the cases where the first
		// one still added a step.
		Frame();
		EXPECT_FALSE(handle.IsRunning());
		EXPECT_EQ(steps, c.steps);
		GameObject::Destroy(parent);
		Frame();
	}
}

TEST_F(SceneFixture, RoutineIsRefusedOnAnInactiveObjectAndNotRevivedByReactivation) {
	Console::Capture capture;
	GameObject* object = GameObject::Create("object");
	Host* host = object->AddComponent<Host>();
	int steps = 0;
	RoutineHandle kept = host->StartCoroutine(Forever(steps));
	object->SetActive(false);
	RoutineHandle refused = host->StartCoroutine(Forever(steps));
	EXPECT_FALSE(refused.IsRunning());
	EXPECT_TRUE(capture.Contains("Routine not started"));
	object->SetActive(true);
	Frame();
	EXPECT_FALSE(kept.IsRunning());
	// Zero for both: kept was stopped before its first frame, and the refused routine never took a
	// step.
	EXPECT_EQ(steps, 0);
}

TEST_F(SceneFixture, DisablingTheComponentKeepsItsRoutinesAndStopCoroutineEndsOne) {
	GameObject* object = GameObject::Create("object");
	Host* host = object->AddComponent<Host>();
	int first = 0, second = 0;
	RoutineHandle a = host->StartCoroutine(Forever(first));
	RoutineHandle b = host->StartCoroutine(Forever(second));
	host->SetEnabled(false);
	Frame();
	host->StopCoroutine(a);
	Frame();
	EXPECT_FALSE(a.IsRunning());
	EXPECT_TRUE(b.IsRunning());
	// Both step in the first frame although the component is disabled; only b is left for the
	// second.
	EXPECT_EQ(first, 1);
	EXPECT_EQ(second, 2);
	host->StopAllCoroutines();
	EXPECT_FALSE(b.IsRunning());
}
