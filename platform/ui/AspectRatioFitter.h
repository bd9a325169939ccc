#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/LayoutRebuilder.h"

namespace Engine {

// Keeps its rectangle at a width-to-height ratio: one side follows the other, or the rectangle fits
// inside (or covers) its parent. Applies in the layout phase.
class AspectRatioFitter : public Component, public ILayoutController {
public:
	enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

	AspectMode aspectMode() const { return mode; }
	void SetAspectMode(AspectMode value);
	// Width divided by height; kept above zero.
	float aspectRatio() const { return ratio; }
	void SetAspectRatio(float value);

	void SetLayoutHorizontal() override {}
	void SetLayoutVertical() override { Apply(); }
	bool ControlsSelf() const override { return true; }

protected:
	void OnEnable() override;

private:
	void Apply();

	AspectMode mode = AspectMode::None;
	float ratio = 1;
};

} // namespace Engine
