/*
 * Computes a scale factor from the screen size and stores it in root canvases. Enabling sets the
 * factor before refitting the rectangles, since fitting divides by it; UpdateAll sets factors
 * without refitting.
 */
#include "platform/ui/CanvasScaler.h"

#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight) const {
	if (uiScaleMode == ScaleMode::ConstantPixelSize) {
		return scaleFactor;
	}
	// The logarithms below need positive ratios, so an empty screen or reference falls back to 1.
	if (screenWidth <= 0 || screenHeight <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) {
		return 1;
	}
	const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
	// A 2160 by 1920 screen against 1080 by 1920 gives logarithms 1 and 0; match 0.5 blends them
	// to 0.5, a factor of about 1.41.
	const double logWidth = std::log2(screenWidth / referenceResolution.x);
	const double logHeight = std::log2(screenHeight / referenceResolution.y);
	return static_cast<float>(std::pow(2.0, logWidth + (logHeight - logWidth) * match));
}

void CanvasScaler::OnEnable() {
	Canvas* canvas = gameObject()->GetComponent<Canvas>();
	if (canvas && canvas->isRootCanvas()) {
		const float w = static_cast<float>(Device::ScreenWidth()), h = static_cast<float>(Device::ScreenHeight());
		canvas->SetScaleFactor(ComputeScaleFactor(w, h));
		Canvas::UpdateRootRects(w, h);
	}
}

void CanvasScaler::UpdateAll(float screenWidth, float screenHeight) {
	for (Canvas* canvas : Canvas::All()) {
		if (!canvas->isRootCanvas()) {
			continue;
		}
		// With several enabled scalers on one canvas, the last one with a positive factor wins.
		for (CanvasScaler* scaler : canvas->gameObject()->GetComponents<CanvasScaler>()) {
			if (scaler->IsActiveAndEnabled()) {
				canvas->SetScaleFactor(scaler->ComputeScaleFactor(screenWidth, screenHeight));
			}
		}
	}
}

} // namespace Engine
