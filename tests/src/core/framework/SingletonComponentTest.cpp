/*
 * Checks how a component type finds its one registered instance in the scene. Registration happens
 * when a component awakes, Exists reports whether an instance is registered, and Instance falls
 * back to a search of the scene and remembers what it finds. The tests cover a second component, a
 * missing one, a destroyed one and one that never registered itself.
 */
#include "core/framework/SingletonComponent.h"

#include "CoreSceneFixture.h"
#include "platform/base/Console.h"

using namespace Engine;

namespace SingletonTest {

class Service : public Pelkan::SingletonComponent<Service> {};

// Overrides the creation hook without registering, so only the lookup finds it.
class Quiet : public Pelkan::SingletonComponent<Quiet> {
protected:
	void Awake() override {}
};

} // namespace SingletonTest

using SingletonTest::Quiet;
using SingletonTest::Service;

using SingletonComponentTest = CoreSceneFixture;

TEST_F(SingletonComponentTest, FirstCreatedRegistersAndASecondOnlyWarns) {
	Console::Capture capture;
	auto* first = GameObject::Create("first")->AddComponent<Service>();
	auto* second = GameObject::Create("second")->AddComponent<Service>();
	EXPECT_EQ(Service::Instance(), first);
	EXPECT_NE(second, first);
	EXPECT_TRUE(capture.Contains("[SingletonComponent] Instance already set for type SingletonTest::Service"));
}

TEST_F(SingletonComponentTest, MissingInstanceIsNullAndWarnsOnEveryRead) {
	Console::Capture capture;
	GameObject* off = GameObject::Create("off");
	// Switched off before the component is added, so the component does not register, and the
	// lookup passes over it as well.
	off->SetActive(false);
	off->AddComponent<Service>();
	EXPECT_FALSE(Service::Exists());
	EXPECT_EQ(Service::Instance(), nullptr);
	EXPECT_EQ(Service::Instance(), nullptr);
	// The two reads of Instance give one warning each, while the call to Exists adds none.
	EXPECT_EQ(capture.Count("[SingletonComponent] Returning null instance for component of type Service."), 2u);
}

TEST_F(SingletonComponentTest, DestroyedInstanceIsLookedUpAgain) {
	GameObject* first = GameObject::Create("first");
	first->AddComponent<Service>();
	Console::Capture capture;
	auto* spare = GameObject::Create("spare")->AddComponent<Service>();
	GameObject::Destroy(first);
	app.Step(0.1);
	// Exists does not search, so it stays false although the spare is in the scene. The read of
	// Instance below finds the spare and registers it, after which Exists is true.
	EXPECT_FALSE(Service::Exists());
	EXPECT_EQ(Service::Instance(), spare);
	EXPECT_TRUE(Service::Exists());
}

TEST_F(SingletonComponentTest, UnregisteredComponentIsFoundByTheLookup) {
	auto* quiet = GameObject::Create("quiet")->AddComponent<Quiet>();
	// Its empty Awake leaves it unregistered until Instance searches for it.
	EXPECT_FALSE(Quiet::Exists());
	EXPECT_EQ(Quiet::Instance(), quiet);
	EXPECT_TRUE(Quiet::Exists());
}
