#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Vector.h"

namespace Engine {

// Sets its canvas's scale factor from the screen size each layout phase: a constant factor, or the
// screen against a reference resolution, matching its width (0), its height (1) or a blend in between.
class CanvasScaler : public Component {
public:
	enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

	ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
	Vector2 referenceResolution{1080, 1920};
	float matchWidthOrHeight = 0;
	float scaleFactor = 1;

	// The factor for a screen size (logarithmic blend of the width and height ratios).
	float ComputeScaleFactor(float screenWidth, float screenHeight) const;
	// Applies the factor to every enabled scaler's canvas.
	static void UpdateAll(float screenWidth, float screenHeight);

protected:
	// Applied at once as well, so positions are right before the first layout phase.
	void OnEnable() override;
};

} // namespace Engine
