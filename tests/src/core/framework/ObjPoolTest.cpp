/*
 * Exercises an object pool whose copies come from a template function and wait in a container
 * until they are handed out. GetObject takes a free copy or makes a new one, and
 * ReturnObjectToPool is static, so it has to find the owning pool from the object itself. The
 * tests follow copies through reuse, outside destruction, reparenting and the end of their pool.
 * The last one watches a spawner that keeps its copies in such a pool.
 */
#include "core/framework/ObjPool.h"

#include "CoreSceneFixture.h"
#include "core/effects/ObjectSpawner.h"
#include "core/effects/SpawnObject.h"
#include "platform/base/Console.h"
#include "platform/ui/CanvasGroup.h"

#include <string>

using namespace Engine;
using Pelkan::ObjPool;

namespace {

class Tile : public Component {};

// Copies are numbered in the order the template made them.
class ObjPoolTest : public CoreSceneFixture {
protected:
	// The returned function captures the fixture to number the copies, so a pool holding it must
	// not outlive the test.
	ObjectTemplate Template() {
		return [this](GameObject* parent) {
			GameObject* copy = GameObject::Create("copy" + std::to_string(made++), parent);
			copy->AddComponent<Tile>();
			// A position other than zero, so that the reparenting test can tell kept local values
			// from reset ones.
			copy->GetTransform()->SetLocalPosition({1, 2, 0});
			return copy;
		};
	}

	Transform* Container() { return ObjPool::CreatePoolContainer(nullptr, "pool"); }

	int made = 0;
};

} // namespace

TEST_F(ObjPoolTest, HandsOutCopiesInCreationOrderThenMakesMore) {
	ObjPool pool(Template(), 5, Container());
	for (int i = 0; i < 5; ++i) {
		// Starts as the opposite of the expected answer, so the check passes only if GetObject
		// really writes the flag.
		bool instantiated = true;
		GameObject* copy = pool.GetObject(nullptr, &instantiated);
		EXPECT_EQ(copy->Name(), "copy" + std::to_string(i));
		EXPECT_FALSE(instantiated);
		EXPECT_TRUE(copy->ActiveSelf());
	}
	bool instantiated = false;
	// The constructor made copy0 to copy4 and all five are out, so the sixth request has to create
	// copy5.
	EXPECT_EQ(pool.GetObject(nullptr, &instantiated)->Name(), "copy5");
	EXPECT_TRUE(instantiated);
}

TEST_F(ObjPoolTest, ReturnedCopyIsTheNextOneHandedOut) {
	ObjPool pool(Template(), 3, Container());
	// A braced list is evaluated from left to right, so copies[0] to copies[2] follow the order of
	// handing out.
	GameObject* copies[3] = {pool.GetObject(), pool.GetObject(), pool.GetObject()};
	ObjPool::ReturnObjectToPool(copies[1]);
	EXPECT_FALSE(copies[1]->ActiveSelf());
	EXPECT_EQ(copies[1]->Parent()->Name(), "pool");
	EXPECT_EQ(pool.GetObject(), copies[1]);
}

TEST_F(ObjPoolTest, CopyDestroyedFromOutsideIsForgottenAndTheRestAreReused) {
	ObjPool pool(Template(), 2, Container());
	GameObject::Destroy(pool.poolObjects[0]->gameObject());
	// The destruction takes effect in this frame. After it copy0 is gone and copy1 is the first
	// free copy.
	app.Step(0.1);
	bool instantiated = true;
	GameObject* reused = pool.GetObject(nullptr, &instantiated);
	EXPECT_EQ(reused->Name(), "copy1");
	EXPECT_FALSE(instantiated);
	GameObject* fresh = pool.GetObject(nullptr, &instantiated);
	EXPECT_TRUE(instantiated);
	ObjPool::ReturnObjectToPool(reused);
	ObjPool::ReturnObjectToPool(fresh);
	// Both copies are free again, and the one that was created earlier is handed out, although the
	// other was returned last.
	EXPECT_EQ(pool.GetObject(nullptr, &instantiated), reused);
	EXPECT_FALSE(instantiated);
}

TEST_F(ObjPoolTest, TargetParentKeepsTheCopysLocalValues) {
	ObjPool pool(Template(), 1, Container());
	GameObject* holder = GameObject::Create("holder");
	// With the holder at (100, 100, 0), keeping the world position would turn the local one into
	// (-99, -98, 0). The expected (1, 2, 0) shows that the local values are kept.
	holder->GetTransform()->SetLocalPosition({100, 100, 0});
	Tile* tile = pool.GetObject<Tile>(holder->GetTransform());
	ASSERT_NE(tile, nullptr);
	EXPECT_EQ(tile->gameObject()->Parent(), holder);
	EXPECT_EQ(tile->transform()->LocalPosition(), (Vector3{1, 2, 0}));
}

TEST_F(ObjPoolTest, CanvasGroupModeHidesByTransparencyAndKeepsCopiesActive) {
	// In this mode the pool adds the CanvasGroup itself, as the template does not. Hiding then
	// means alpha 0 with input switched off, while the object stays active.
	ObjPool pool(Template(), 1, nullptr, ObjPool::PoolBehaviour::CanvasGroup);
	auto* group = pool.poolObjects[0]->gameObject()->GetComponent<CanvasGroup>();
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(group->alpha, 0);
	EXPECT_FALSE(group->interactable || group->blocksRaycasts);
	GameObject* copy = pool.GetObject();
	EXPECT_TRUE(copy->ActiveSelf());
	EXPECT_EQ(group->alpha, 1);
	EXPECT_TRUE(group->interactable && group->blocksRaycasts);
	ObjPool::ReturnObjectToPool(copy);
	EXPECT_TRUE(copy->ActiveSelf());
	EXPECT_EQ(group->alpha, 0);
}

TEST_F(ObjPoolTest, ReturnAllHidesEveryCopyAgain) {
	ObjPool pool(Template(), 2, Container());
	GameObject* out = pool.GetObject();
	// Takes the copy out of the container's tree, so returning everything also has to put it back
	// under "pool".
	out->SetParent(nullptr);
	pool.ReturnAllObjectsToPool();
	for (const auto& marker : pool.poolObjects) {
		EXPECT_TRUE(marker->isInPool);
		EXPECT_FALSE(marker->gameObject()->ActiveSelf());
		EXPECT_EQ(marker->gameObject()->Parent()->Name(), "pool");
	}
}

TEST_F(ObjPoolTest, ObjectsOfNoPoolOnlyWarn) {
	Console::Capture capture;
	GameObject* stray = GameObject::Create("stray");
	ObjPool::ReturnObjectToPool(stray);
	GameObject* forgotten;
	{
		ObjPool pool(Template(), 1, Container());
		forgotten = pool.GetObject();
		pool.DestroyAllObjects();
		EXPECT_TRUE(pool.poolObjects.empty());
		// The pool still exists but has dropped its list, so its former copy now counts as
		// belonging to no pool.
		ObjPool::ReturnObjectToPool(forgotten);
	}
	GameObject* orphan;
	{
		ObjPool pool(Template(), 1, Container());
		orphan = pool.GetObject();
	}
	// Here the pool itself is gone while the copy lives on. Returning it must not reach into the
	// dead pool: it warns and leaves the copy active.
	ObjPool::ReturnObjectToPool(orphan);
	EXPECT_TRUE(orphan->ActiveSelf());
	EXPECT_TRUE(capture.Contains("[ObjectPool] ReturnToPool: stray belongs to no pool."));
	EXPECT_TRUE(capture.Contains("[ObjectPool] ReturnToPool: copy0 belongs to no pool."));
	// The fixture's counter runs on across both pools, which is why the second pool's copy is
	// copy1.
	EXPECT_TRUE(capture.Contains("[ObjectPool] ReturnToPool: copy1 belongs to no pool."));
}

TEST_F(ObjPoolTest, SpawnerBurstsOnGameTimeAndCopiesReturnAfterTheirRealLifetime) {
	GameObject* host = GameObject::Create("spawner");
	auto* spawner = host->AddComponent<Pelkan::ObjectSpawner>();
	spawner->spawnRate = 100;
	spawner->spawnObjectPrefab = [](GameObject* parent) {
		GameObject* copy = GameObject::Create("spark", parent);
		copy->AddComponent<Pelkan::SpawnObject>();
		return copy;
	};
	// Counts the copies that are handed out at the moment, by the flag on each marker in the
	// pool's list.
	auto inUse = [spawner] {
		int count = 0;
		for (const auto& marker : spawner->spawnObjectPool->poolObjects) {
			count += marker->isInPool ? 0 : 1;
		}
		return count;
	};
	app.Step(0.5);
	ASSERT_NE(spawner->spawnObjectPool, nullptr);
	const int burst = inUse();
	EXPECT_GE(burst, 1);
	EXPECT_LE(burst, 20);
	// Copies in use hang directly under the spawner, and it has no other children.
	EXPECT_EQ(host->ChildCount(), static_cast<size_t>(burst));
	// Brings the time since the first frame to 19.5 seconds, with the copies still out. The next
	// half second reaches 20 and takes them all back. The unchanged count also shows that no
	// second burst came in between.
	app.RunFor(19.5, 0.5);
	EXPECT_EQ(inUse(), burst);
	app.Step(0.5);
	EXPECT_EQ(inUse(), 0);
}
