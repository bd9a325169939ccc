#pragma once

#include "platform/render/Renderer.h"

#include <cstdint>
#include <functional>

namespace Engine {

class App;
class Graphic;
class GameObject;

// Puts the UI into the App's frame: SDL events into Input, pointer events in the input phase, layout
// before render, the canvases drawn in the render phase, and the frame's input cleared at its end.
// Tests without an App call Layout and Draw themselves. Main thread only.
class UISystem {
public:
	static void Install(App& app);
	static void Uninstall(App& app);

	// Canvas scales, canvas rectangles, then pending layout rebuilds.
	static void Layout();
	// Every canvas, back to front.
	static void Draw(Renderer& renderer);

	// What a visit sees of a graphic: the alpha of its groups, whether its groups let rays through, and
	// its clip (screen pixels, origin bottom left; width below 0 when unclipped).
	struct Visit {
		Graphic* graphic;
		float alpha;
		bool blocksRaycasts;
		RectF clip;
	};
	// Builds meshes and textures of the graphics under root, shown or not, so that the frame that first
	// shows them does not make them all at once; stops once budgetMs have gone. True when all are made.
	static bool Prepare(GameObject* root, Renderer& renderer, double budgetMs);

	// Active graphics in drawing order, back to front.
	static void ForEachGraphic(const std::function<void(const Visit&)>& visit);

private:
	static uint64_t& HookId(int slot);
};

} // namespace Engine
