/*
 * Checks a cache of limited size that evicts from the front and moves an entry to the back when it
 * is fetched. Entries carry a source type, a name and a module, and the tests look them up, remove
 * them or release them by these. The order is read from the names in the cache, and releases are
 * seen through weak pointers, destroyed flags and the log.
 */
#include "data/cache/CacheQueue.h"

#include "platform/base/Console.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

using Pelkan::CacheQueue;
using Pelkan::Model::ResourceType;

namespace {

std::shared_ptr<const Engine::TextAsset> Asset(const std::string& name) {
	return std::make_shared<const Engine::TextAsset>(Engine::TextAsset{name, name});
}

// Lists the names from front to back, so the first one is next to be evicted.
template <class T>
std::vector<std::string> Names(const CacheQueue<T>& cache) {
	std::vector<std::string> names;
	for (const auto& entry : cache._Data) {
		names.push_back(entry.Name);
	}
	return names;
}

} // namespace

TEST(CacheQueue, GetRefreshesAnEntrySoTheOldestIsEvictedAndReleased) {
	CacheQueue<std::shared_ptr<const Engine::TextAsset>> cache(2, "Heads");
	std::weak_ptr<const Engine::TextAsset> b;
	{
		// The scope ends this local reference, leaving the cache as B's last owner. Otherwise the
		// weak pointer could not expire on eviction.
		auto made = Asset("B");
		b = made;
		cache.Enqueue(Asset("A"), ResourceType::Asset, "A", "");
		cache.Enqueue(made, ResourceType::File, "B", "");
	}
	// Moves A behind B. Adding C exceeds the size of 2, and B goes as the oldest; without this
	// call it would be A.
	ASSERT_TRUE(cache.Get(ResourceType::Asset, "A"));
	Engine::Console::Capture log;
	cache.Enqueue(Asset("C"), ResourceType::Asset, "C", "");
	EXPECT_EQ(Names(cache), (std::vector<std::string>{"A", "C"}));
	EXPECT_TRUE(log.Contains("[INFO][CacheQueue] [Heads]移除B(File)"));
	EXPECT_TRUE(b.expired());
	// Source and name both have to match; the order is untouched by Contain.
	EXPECT_FALSE(cache.Get(ResourceType::File, "A"));
	EXPECT_TRUE(cache.Contain(ResourceType::Asset, "A"));
	EXPECT_FALSE(cache.Contain(ResourceType::File, "C"));
	EXPECT_EQ(Names(cache), (std::vector<std::string>{"A", "C"}));
}

TEST(CacheQueue, DuplicateNamesAreKeptAndGetReturnsTheOlder) {
	CacheQueue<std::shared_ptr<const Engine::TextAsset>> cache(5, "Products");
	auto first = Asset("first");
	cache.Enqueue(first, ResourceType::Asset, "X", "");
	cache.Enqueue(Asset("second"), ResourceType::Asset, "X", "");
	cache.Enqueue(Asset("y"), ResourceType::Asset, "Y", "");
	// The older X moves to the back, turning X, X, Y into X, Y, X. Removing by name then takes out
	// both.
	EXPECT_EQ(cache.Get("X"), first);
	EXPECT_EQ(Names(cache), (std::vector<std::string>{"X", "Y", "X"}));
	Engine::Console::Capture log;
	cache.Remove("X");
	EXPECT_TRUE(log.Contains("移除了2个资源"));
	EXPECT_EQ(Names(cache), (std::vector<std::string>{"Y"}));
	// Removed entries were not released.
	EXPECT_EQ(first->text, "first");
	// The local variable is the only owner left, so removal dropped the cache's reference.
	EXPECT_EQ(first.use_count(), 1);
}

TEST(CacheQueue, ReleaseByModuleOrAllDestroysFileObjectsLastFirst) {
	Engine::Scene scene;
	CacheQueue<Engine::GameObject*> cache(10, "Particles");
	Engine::GameObject* a = Engine::GameObject::Create("a");
	Engine::GameObject* b = Engine::GameObject::Create("b");
	Engine::GameObject* c = Engine::GameObject::Create("c");
	cache.Enqueue(a, ResourceType::File, "a", "Home");
	cache.Enqueue(b, ResourceType::File, "b", "Game");
	cache.Enqueue(c, ResourceType::File, "c", "Home");
	Engine::Console::Capture log;
	// Releasing by module takes a and c and leaves b. The empty name below stands for all modules
	// and takes the rest.
	cache.Release("Home");
	EXPECT_TRUE(log.Contains("[Particles]释放Home资源"));
	EXPECT_TRUE(a->IsDestroyed());
	EXPECT_TRUE(c->IsDestroyed());
	EXPECT_FALSE(b->IsDestroyed());
	EXPECT_EQ(Names(cache), (std::vector<std::string>{"b"}));
	cache.Release("");
	EXPECT_TRUE(log.Contains("[Particles]释放全部资源"));
	EXPECT_TRUE(b->IsDestroyed());
	EXPECT_EQ(cache.Count(), 0u);
}

TEST(CacheQueue, AFailedReleaseIsLoggedAndTheOthersStillGo) {
	Engine::Scene scene;
	CacheQueue<Engine::GameObject*> cache(10, "Mixed");
	Engine::GameObject* inScene = Engine::GameObject::Create("scene object");
	Engine::GameObject* made = Engine::GameObject::Create("made");
	cache.Enqueue(made, ResourceType::File, "made", "");
	// A scene object filed under Asset makes its release fail. The failure is logged, and it must
	// neither keep the other object alive nor leave an entry in the cache.
	cache.Enqueue(inScene, ResourceType::Asset, "wrong", "");
	Engine::Console::Capture log;
	cache.Release("");
	EXPECT_TRUE(log.Contains("[ResourceHelper]"));
	EXPECT_TRUE(made->IsDestroyed());
	EXPECT_EQ(cache.Count(), 0u);
}
