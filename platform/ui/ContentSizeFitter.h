#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/LayoutRebuilder.h"

namespace Engine {

// Sizes its own rectangle to the minimum or preferred size of its object's layout elements (a group,
// a text), per axis. Applies in the layout phase.
class ContentSizeFitter : public Component, public ILayoutController {
public:
	enum class FitMode { Unconstrained, MinSize, PreferredSize };

	FitMode horizontalFit() const { return fit[0]; }
	void SetHorizontalFit(FitMode value);
	FitMode verticalFit() const { return fit[1]; }
	void SetVerticalFit(FitMode value);

	void SetLayoutHorizontal() override { HandleSelfFitting(0); }
	void SetLayoutVertical() override { HandleSelfFitting(1); }
	bool ControlsSelf() const override { return true; }

protected:
	void OnEnable() override { SetDirty(); }
	void OnDisable() override { SetDirty(); }

private:
	void HandleSelfFitting(int axis);
	void SetDirty();

	FitMode fit[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

} // namespace Engine
