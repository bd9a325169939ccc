/*
 * Resizes a rectangle so that width divided by height matches a ratio. Setters and enabling only
 * mark it for layout; Apply writes the size later.
 */
#include "platform/ui/AspectRatioFitter.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

void AspectRatioFitter::SetAspectMode(AspectMode value) {
	mode = value;
	OnEnable();
}

void AspectRatioFitter::SetAspectRatio(float value) {
	// The lower bound keeps the divisions by ratio in Apply finite.
	ratio = std::max(0.001f, value);
	OnEnable();
}

void AspectRatioFitter::OnEnable() {
	if (RectTransform* rect = RectTransform::Of(gameObject())) {
		LayoutRebuilder::MarkLayoutForRebuild(rect);
	}
}

void AspectRatioFitter::Apply() {
	RectTransform* rect = RectTransform::Of(gameObject());
	if (!rect) {
		return;
	}
	const Vector2 size = rect->Size();
	switch (mode) {
	case AspectMode::None:
		return;
	case AspectMode::WidthControlsHeight:
		rect->SetSizeWithCurrentAnchors(1, size.x / ratio);
		return;
	case AspectMode::HeightControlsWidth:
		rect->SetSizeWithCurrentAnchors(0, size.y * ratio);
		return;
	case AspectMode::FitInParent:
	case AspectMode::EnvelopeParent: {
		const auto* parent = dynamic_cast<const RectTransform*>(rect->Parent());
		if (!parent) {
			return;
		}
		const Vector2 room = parent->Size();
		// Starts from the parent's full height. With ratio 2 in a 100 by 80 parent that gives 160
		// by 80, too wide: fitting switches to 100 by 50, enveloping keeps 160 by 80.
		Vector2 fitted{room.y * ratio, room.y};
		const bool tooWide = fitted.x > room.x;
		if (mode == AspectMode::FitInParent ? tooWide : !tooWide) {
			fitted = {room.x, room.x / ratio};
		}
		// With both anchors at one point, the size delta is the whole size.
		rect->SetAnchorMin({0.5f, 0.5f});
		rect->SetAnchorMax({0.5f, 0.5f});
		rect->SetAnchoredPosition({});
		rect->SetSizeDelta(fitted);
		return;
	}
	}
}

} // namespace Engine
