/*
 * Keeps a static list of enabled canvases and sizes the root ones to the screen. Enabling
 * registers a canvas, fits it if it is a root and marks its layout; disabling or destroying
 * removes it. The list holds raw pointers, so an entry must be gone before its canvas is freed.
 */
#include "platform/ui/Canvas.h"

#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

std::vector<Canvas*>& Canvas::Registry() {
	static std::vector<Canvas*> canvases;
	return canvases;
}

const std::vector<Canvas*>& Canvas::All() {
	return Registry();
}

void Canvas::OnEnable() {
	auto& all = Registry();
	// A second entry would make the canvas appear twice in the draw order.
	if (std::find(all.begin(), all.end(), this) == all.end()) {
		all.push_back(this);
	}
	// Sized at once, so a screen built in code can place and hit-test its views before the first layout.
	if (isRootCanvas()) {
		FitToScreen(static_cast<float>(Device::ScreenWidth()), static_cast<float>(Device::ScreenHeight()));
	}
	if (RectTransform* rect = RectTransform::Of(gameObject())) {
		LayoutRebuilder::MarkLayoutForRebuild(rect);
	}
}

void Canvas::OnDisable() {
	std::erase(Registry(), this);
}

void Canvas::OnDestroy() {
	std::erase(Registry(), this);
}

void Canvas::SetScaleFactor(float value) {
	// Zero and negative factors are refused because FitToScreen divides by the scale; an unchanged
	// one costs no layout.
	if (value > 0 && value != scale) {
		scale = value;
		if (RectTransform* rect = RectTransform::Of(gameObject())) {
			LayoutRebuilder::MarkLayoutForRebuild(rect);
		}
	}
}

bool Canvas::isRootCanvas() const {
	const GameObject* above = gameObject() ? gameObject()->Parent() : nullptr;
	return !above || !above->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() const {
	if (DrawsOnItsOwn()) {
		return const_cast<Canvas*>(this);
	}
	// Parent() is not null here: without a parent object the canvas would be a root and have
	// returned above.
	Canvas* above = gameObject()->Parent()->GetComponentInParent<Canvas>();
	return above ? above->rootCanvas() : const_cast<Canvas*>(this);
}

int Canvas::EffectiveSortingOrder() const {
	return DrawsOnItsOwn() ? sortOrder : rootCanvas()->sortOrder;
}

void Canvas::UpdateRootRects(float screenWidth, float screenHeight) {
	for (Canvas* canvas : Registry()) {
		if (canvas->isRootCanvas()) {
			canvas->FitToScreen(screenWidth, screenHeight);
		}
	}
}

void Canvas::FitToScreen(float screenWidth, float screenHeight) {
	RectTransform* rect = RectTransform::Of(gameObject());
	if (!rect) {
		return;
	}
	const float s = scale;
	rect->SetAnchorMin({0, 0});
	rect->SetAnchorMax({0, 0});
	rect->SetPivot({0.5f, 0.5f});
	// A 1080 by 1920 screen at scale 2 gives 540 by 960 units, which the local scale below
	// enlarges back to the full screen.
	rect->SetSizeDelta({screenWidth / s, screenHeight / s});
	rect->SetAnchoredPosition({screenWidth / 2, screenHeight / 2});
	rect->SetLocalScale({s, s, 1});
	rect->SetLocalRotation(0);
}

std::vector<Canvas*> Canvas::InDrawOrder() {
	std::vector<Canvas*> drawn;
	for (Canvas* canvas : Registry()) {
		if (canvas->IsActiveAndEnabled() && canvas->DrawsOnItsOwn()) {
			drawn.push_back(canvas);
		}
	}
	// Lower orders come first and so are drawn behind; the stable sort keeps registration order
	// for ties.
	std::stable_sort(drawn.begin(), drawn.end(),
	                 [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
	return drawn;
}

} // namespace Engine
