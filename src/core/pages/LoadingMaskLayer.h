#pragma once

#include "core/framework/SingletonComponent.h"

#include <functional>

namespace Engine {
class Image;
class RectTransform;
} // namespace Engine

namespace Pelkan {

// A spinner, over a dimmed or clear backdrop, laid over a rectangle while a feature waits, and taken
// away again; Hide calls the callback of the latest Show (every Hide calls it, none clears it). On a
// notched screen the mask reaches beyond the target above and below. Builds its own layer when none was
// set before its creation. Main thread only.
class LoadingMaskLayer : public SingletonComponent<LoadingMaskLayer> {
public:
	// The screen facts the mask needs; the screen metrics belong to a higher layer, which sets
	// screenFacts at start-up. Without it the mask stays inside its target.
	struct ScreenFacts {
		bool isNotchScreen = false;
		float screenHeight = 0;
		float gameAreaHeight = 0;
	};

	// Over the default parent, dimmed, without a callback.
	void Show();
	// destionRect null: the default parent. A null callback replaces the earlier one.
	void Show(Engine::RectTransform* destionRect, bool showMask, std::function<void()> onClosedCallback);
	void Hide();

	Engine::RectTransform* loadRect = nullptr;
	Engine::Image* loadingImage = nullptr;
	Engine::RectTransform* defaultParent = nullptr;
	Engine::Image* maskImage = nullptr;
	std::function<void()> _OnClosedCallback;
	std::function<ScreenFacts()> screenFacts;

protected:
	void Awake() override;
	void Start() override;

private:
	void BuildView();
};

} // namespace Pelkan
