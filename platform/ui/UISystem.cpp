/*
 * Runs the UI's share of a frame and walks its graphics. ForEachGraphic takes the canvases in
 * drawing order and descends each object tree parent first, handing over every enabled graphic
 * with the alpha, raycast flag and clip gathered on the way down. Draw builds on that walk,
 * switching the renderer's clip as needed and spending a little time on faded-out graphics. The
 * hook ids sit in one static table, so only one installation exists at a time.
 */
#include "platform/ui/UISystem.h"

#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/render/TextCache.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectMask2D.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Engine {

namespace {

// A negative width in a means no clip yet, so b is taken whole. Otherwise the overlap is returned:
// x 0 to 100 with x 60 to 160 gives x 60, width 40. Disjoint rectangles clamp to size 0, which
// still clips; a negative size would read as unclipped.
RectF Intersect(RectF a, RectF b) {
	if (a.width < 0) {
		return b;
	}
	const float left = std::max(a.x, b.x), bottom = std::max(a.y, b.y);
	const float right = std::min(a.x + a.width, b.x + b.width), top = std::min(a.y + a.height, b.y + b.height);
	return {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
}

struct GroupState {
	float alpha = 1;
	bool blocks = true;
};

// groups and clip are passed by value, so what one branch gathers reaches its descendants but not
// its siblings. An inactive object ends the walk for its whole subtree.
void Walk(GameObject* object, GroupState groups, RectF clip, bool isCanvasRoot,
          const std::function<void(const UISystem::Visit&)>& visit) {
	if (!object->ActiveInHierarchy()) {
		return;
	}
	if (!isCanvasRoot) {
		// A nested canvas that sorts on its own is drawn in its own turn.
		if (Canvas* nested = object->GetComponent<Canvas>(); nested && nested->Enabled() && nested->overrideSorting()) {
			return;
		}
	}
	for (CanvasGroup* group : object->GetComponents<CanvasGroup>()) {
		if (!group->Enabled()) {
			continue;
		}
		// Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25. A group with
		// ignoreParentGroups starts afresh from its own values.
		groups.alpha = group->ignoreParentGroups ? group->alpha : groups.alpha * group->alpha;
		groups.blocks = group->ignoreParentGroups ? group->blocksRaycasts : groups.blocks && group->blocksRaycasts;
	}
	for (Graphic* graphic : object->GetComponents<Graphic>()) {
		if (graphic->Enabled()) {
			visit({graphic, groups.alpha, groups.blocks, clip});
		}
	}
	// Narrowed only after the object's own graphics were visited, so a mask clips its children and
	// not itself.
	if (RectMask2D* mask = object->GetComponent<RectMask2D>(); mask && mask->Enabled()) {
		clip = Intersect(clip, mask->ScreenRect());
	}
	for (GameObject* child : object->Children()) {
		Walk(child, groups, clip, false, visit);
	}
}

} // namespace

void UISystem::ForEachGraphic(const std::function<void(const Visit&)>& visit) {
	for (Canvas* canvas : Canvas::InDrawOrder()) {
		GameObject* object = canvas->gameObject();
		GroupState groups;
		RectF clip{0, 0, -1, -1};
		// A nested canvas inherits the groups and masks above it.
		for (GameObject* above = object->Parent(); above; above = above->Parent()) {
			for (CanvasGroup* group : above->GetComponents<CanvasGroup>()) {
				if (group->Enabled()) {
					groups.alpha *= group->alpha;
					groups.blocks = groups.blocks && group->blocksRaycasts;
				}
			}
			if (RectMask2D* mask = above->GetComponent<RectMask2D>(); mask && mask->Enabled()) {
				clip = Intersect(clip, mask->ScreenRect());
			}
		}
		// The flag exempts the canvas's own object from the nested-canvas test; without it an
		// overriding canvas would skip itself in its own turn.
		Walk(object, groups, clip, true, visit);
	}
}

namespace {

// Work a frame may spend making the textures of graphics that are active but faded out.
constexpr int PREPARE_WHILE_FADED_US = 1500;

// Depth first, hidden objects included; false once the budget ran out.
bool PrepareUnder(GameObject* object, Renderer& renderer, std::chrono::steady_clock::time_point end) {
	for (Graphic* graphic : object->GetComponents<Graphic>()) {
		graphic->Prepare(renderer);
	}
	// Checked after the object's own graphics, so even a zero budget handles the root's, and one
	// slow graphic can overrun the budget.
	if (std::chrono::steady_clock::now() >= end) {
		return false;
	}
	for (size_t i = 0; i < object->ChildCount(); ++i) {
		if (!PrepareUnder(object->GetChild(i), renderer, end)) {
			return false;
		}
	}
	return true;
}

} // namespace

bool UISystem::Prepare(GameObject* root, Renderer& renderer, double budgetMs) {
	if (!root) {
		return true;
	}
	// A budget of work, not of game time: it only spreads what would be made anyway over frames.
	const auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
	                                                        std::chrono::duration<double, std::milli>(budgetMs));
	return PrepareUnder(root, renderer, end);
}

void UISystem::Layout() {
	const float width = static_cast<float>(Device::ScreenWidth()), height = static_cast<float>(Device::ScreenHeight());
	CanvasScaler::UpdateAll(width, height);
	Canvas::UpdateRootRects(width, height);
	LayoutRebuilder::RebuildPending();
}

void UISystem::Draw(Renderer& renderer) {
	const float screenHeight = static_cast<float>(Device::ScreenHeight());
	bool clipped = false;
	RectF current{0, 0, -1, -1};
	// Graphics faded out entirely are not drawn, but a fade-in is about to show them: their textures are made a
	// little each frame, so the frame that first shows a screen does not make them all.
	const auto prepareEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(PREPARE_WHILE_FADED_US);
	bool preparing = true;
	ForEachGraphic([&](const Visit& v) {
		if (v.alpha <= 0) {
			// The clock is read only when PrepareOnce returns true. Past the end time, the
			// remaining faded graphics wait for a later frame.
			if (preparing && v.graphic->PrepareOnce(renderer)) {
				preparing = std::chrono::steady_clock::now() < prepareEnd;
			}
			return;
		}
		// Two negative widths match whatever their other fields hold. Neighbours with equal clips
		// share one push, so at most one clip is on the renderer at a time.
		const bool sameClip = (v.clip.width < 0 && current.width < 0) ||
		                      (v.clip.x == current.x && v.clip.y == current.y && v.clip.width == current.width &&
		                       v.clip.height == current.height);
		if (!sameClip) {
			if (clipped) {
				renderer.PopClip();
				clipped = false;
			}
			if (v.clip.width >= 0) {
				// Visit clips count y from the bottom, the renderer from the top: on a screen 1000
				// high, y 200 with height 300 becomes 1000 - 200 - 300 = 500.
				renderer.PushClip({v.clip.x, screenHeight - v.clip.y - v.clip.height, v.clip.width, v.clip.height});
				clipped = true;
			}
			current = v.clip;
		}
		v.graphic->Draw(renderer, screenHeight, v.alpha);
	});
	if (clipped) {
		renderer.PopClip();
	}
	TextCache::For(renderer).EndFrame();
}

uint64_t& UISystem::HookId(int slot) {
	static uint64_t ids[5] = {0, 0, 0, 0, 0};
	return ids[slot];
}

void UISystem::Install(App& app) {
	// Clears earlier hooks first; a second Install would otherwise run each of them twice per
	// frame.
	Uninstall(app);
	HookId(0) = app.AddEventHook([](const SDL_Event& event) { Input::FeedSdlEvent(event); });
	HookId(1) = app.AddFrameHook(App::Phase::Input, [] { EventSystem::Current().Process(); });
	HookId(2) = app.AddFrameHook(App::Phase::BeforeRender, [] { Layout(); });
	HookId(3) = app.AddFrameHook(App::Phase::Render, [&app] { Draw(app.GetRenderer()); });
	HookId(4) = app.AddFrameHook(App::Phase::EndOfFrame, [] { Input::EndFrame(); });
}

void UISystem::Uninstall(App& app) {
	// Slot 0 is an event hook and slots 1 to 4 are frame hooks, each removed by its own call.
	// Zeroed ids make a repeated call harmless.
	if (HookId(0)) {
		app.RemoveEventHook(HookId(0));
	}
	for (int slot = 1; slot < 5; ++slot) {
		if (HookId(slot)) {
			app.RemoveFrameHook(HookId(slot));
		}
		HookId(slot) = 0;
	}
	HookId(0) = 0;
}

} // namespace Engine
