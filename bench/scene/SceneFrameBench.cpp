#include "bench/support/BenchSupport.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <memory>

// The scene's frame phases over a tree shaped like the game's: a few hundred running components and many
// more on pre-built popups that stay hidden. Nothing changes between frames, as on an idle screen; a second
// case changes one object's activity every frame.

namespace {

using namespace Engine;

class Counter : public Component {
protected:
	void Update() override { ++ticks; }
	void LateUpdate() override { ++ticks; }

public:
	int ticks = 0;
};

struct Tree {
	std::unique_ptr<Scene> scene = std::make_unique<Scene>();
	GameObject* toggled = nullptr;

	Tree() {
		// 300 running objects under a screen, 60 hidden popups of 40 objects each, two components per object.
		GameObject* screen = GameObject::Create("Screen");
		for (int i = 0; i < 300; ++i) {
			GameObject* object = GameObject::Create("Item", screen);
			object->AddComponent<Counter>();
			object->AddComponent<Counter>();
		}
		for (int p = 0; p < 60; ++p) {
			GameObject* popup = GameObject::Create("Popup");
			for (int i = 0; i < 40; ++i) {
				GameObject* object = GameObject::Create("Part", popup);
				object->AddComponent<Counter>();
				object->AddComponent<Counter>();
			}
			popup->SetActive(false);
		}
		toggled = screen->GetChild(0);
		Frame();
	}
	void Frame() {
		scene->RunStart();
		scene->RunFixedUpdate();
		scene->RunUpdate();
		scene->RunLateUpdate();
		scene->FlushDestroyed();
	}
};

void BM_ScenePhasesNothingChanged(benchmark::State& state) {
	Tree tree;
	for (auto _ : state)
		tree.Frame();
}
BENCHMARK(BM_ScenePhasesNothingChanged)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_ScenePhasesOneToggle(benchmark::State& state) {
	Tree tree;
	bool on = false;
	for (auto _ : state) {
		tree.toggled->SetActive(on = !on);
		tree.Frame();
	}
}
BENCHMARK(BM_ScenePhasesOneToggle)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
