/*
 * Starts an endless counting routine through a behaviour in four situations and checks who hosts
 * it. A routine hosted by the object ends when its starter stops it, while one on the dispatcher
 * survives that and the object's destruction.
 */
#include "core/framework/BaseBehaviour.h"

#include "CoreSceneFixture.h"
#include "core/framework/InvokeOnMainThread.h"
#include "platform/scene/GameObject.h"

using namespace Engine;

namespace {

class Starter : public Pelkan::BaseBehaviour {};

Routine Counting(int& steps) {
	for (;;) {
		// Waiting before counting makes the count equal the frames passed, so one step gives 1.
		co_await Wait::NextFrame();
		++steps;
	}
}

} // namespace

using BaseBehaviourTest = CoreSceneFixture;

TEST_F(BaseBehaviourTest, WhereTheRoutineRunsAndWhatEndsIt) {
	struct Case {
		const char* name;
		bool selfActive;
		bool parentActive;
		bool runOnGlobal;
		bool endsWithTheObject;
	};
	const Case cases[] = {
	    {"active object hosts it", true, true, false, true},
	    {"inactive object hands it to the dispatcher", false, true, false, false},
	    {"object inactive through its parent hands it over too", true, false, false, false},
	    {"global runs on the dispatcher", true, true, true, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		GameObject* parent = GameObject::Create("parent");
		GameObject* object = GameObject::Create("object", parent);
		auto* starter = object->AddComponent<Starter>();
		object->SetActive(c.selfActive);
		parent->SetActive(c.parentActive);
		int steps = 0;
		RoutineHandle handle = starter->StartCoroutine(Counting(steps), c.runOnGlobal);
		app.Step(0.1);
		EXPECT_EQ(steps, 1);
		// Stopping through the starter only reaches a routine it hosts.
		starter->StopCoroutine(handle);
		EXPECT_EQ(handle.IsRunning(), !c.endsWithTheObject);
		GameObject::Destroy(parent);
		app.Step(0.1);
		app.Step(0.1);
		EXPECT_EQ(handle.IsRunning(), !c.endsWithTheObject);
		// The dispatcher outlives the row, so its routines must end here: they hold a reference to
		// steps, which goes out of scope with this pass.
		Pelkan::InvokeOnMainThread::Instance()->StopAllCoroutines();
	}
}
