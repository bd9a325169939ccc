#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/LayoutRebuilder.h"

namespace Engine {

// Overrides the sizes a layout group sees for its object (values below 0 leave them to the others), or
// takes the object out of its parent's layout altogether.
class LayoutElement : public Component, public ILayoutElement {
public:
	bool ignoreLayout() const { return ignore; }
	void SetIgnoreLayout(bool value);
	void SetMinWidth(float value) { Set(minimum[0], value); }
	void SetMinHeight(float value) { Set(minimum[1], value); }
	void SetPreferredWidth(float value) { Set(preferred[0], value); }
	void SetPreferredHeight(float value) { Set(preferred[1], value); }
	void SetFlexibleWidth(float value) { Set(flexible[0], value); }
	void SetFlexibleHeight(float value) { Set(flexible[1], value); }

	float minWidth() const override { return minimum[0]; }
	float preferredWidth() const override { return preferred[0]; }
	float flexibleWidth() const override { return flexible[0]; }
	float minHeight() const override { return minimum[1]; }
	float preferredHeight() const override { return preferred[1]; }
	float flexibleHeight() const override { return flexible[1]; }
	// Above the graphics' own sizes.
	int layoutPriority() const override { return 1; }

protected:
	void OnEnable() override { SetDirty(); }
	void OnDisable() override { SetDirty(); }

private:
	void Set(float& field, float value);
	void SetDirty();

	bool ignore = false;
	float minimum[2] = {-1, -1};
	float preferred[2] = {-1, -1};
	float flexible[2] = {-1, -1};
};

} // namespace Engine
