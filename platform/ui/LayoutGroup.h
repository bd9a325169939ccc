#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/UITypes.h"

#include <utility>
#include <vector>

namespace Engine {

class RectTransform;

// Base of the groups that place their children. The children it places are the active ones whose
// layout element does not ask to be ignored. A group is itself a layout element (its preferred size
// holds its children), so groups nest. Changes apply at the next layout phase.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
	// Settings; each setter marks the layout for rebuild.
	RectOffset padding() const { return paddingValue; }
	void SetPadding(RectOffset value);
	TextAnchor childAlignment() const { return alignment; }
	void SetChildAlignment(TextAnchor value);

	float minWidth() const override { return totalMin[0]; }
	float preferredWidth() const override { return totalPreferred[0]; }
	float flexibleWidth() const override { return totalFlexible[0]; }
	float minHeight() const override { return totalMin[1]; }
	float preferredHeight() const override { return totalPreferred[1]; }
	float flexibleHeight() const override { return totalFlexible[1]; }

	void CalculateLayoutInputHorizontal() override;

protected:
	void OnEnable() override;
	void OnDisable() override;
	// Children added, removed, switched on or off since the last frame put the group up for rebuild.
	void LateUpdate() override;

	RectTransform* Rect() const;
	const std::vector<RectTransform*>& RectChildren() const { return rectChildren; }
	void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
	// Where content of the given size (padding excluded) starts along an axis.
	float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
	// Places a child: anchors top left, so the position counts right and down from the top-left corner.
	static void SetChildAlongAxis(RectTransform* child, int axis, float position, float size);
	static void SetChildAlongAxis(RectTransform* child, int axis, float position);
	void SetDirty();

private:
	RectOffset paddingValue;
	TextAnchor alignment = TextAnchor::UpperLeft;
	std::vector<RectTransform*> rectChildren;
	std::vector<std::pair<const GameObject*, bool>> seenChildren;
	float totalMin[2] = {0, 0};
	float totalPreferred[2] = {0, 0};
	float totalFlexible[2] = {0, 0};
};

} // namespace Engine
