#pragma once

#include "platform/ui/LayoutGroup.h"

namespace Engine {

// Places the children in a row or a column with spacing. A child gets its preferred size, grown by its
// flexible share of spare room, when the group controls its size on that axis; otherwise it keeps its own
// size and is aligned within the space it takes.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
	float spacing() const { return spacingValue; }
	void SetSpacing(float value);
	bool childControlWidth() const { return controlSize[0]; }
	void SetChildControlWidth(bool value);
	bool childControlHeight() const { return controlSize[1]; }
	void SetChildControlHeight(bool value);
	bool childForceExpandWidth() const { return forceExpand[0]; }
	void SetChildForceExpandWidth(bool value);
	bool childForceExpandHeight() const { return forceExpand[1]; }
	void SetChildForceExpandHeight(bool value);

protected:
	explicit HorizontalOrVerticalLayoutGroup(bool isVertical) : isVertical(isVertical) {}
	void CalcAlongAxis(int axis);
	void SetChildrenAlongAxis(int axis);

private:
	void GetChildSizes(RectTransform* child, int axis, float& min, float& preferred, float& flexible) const;

	bool isVertical;
	float spacingValue = 0;
	bool controlSize[2] = {true, true};
	bool forceExpand[2] = {true, true};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
	HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
	void CalculateLayoutInputHorizontal() override;
	void CalculateLayoutInputVertical() override { CalcAlongAxis(1); }
	void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
	void SetLayoutVertical() override { SetChildrenAlongAxis(1); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
	VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
	void CalculateLayoutInputHorizontal() override;
	void CalculateLayoutInputVertical() override { CalcAlongAxis(1); }
	void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
	void SetLayoutVertical() override { SetChildrenAlongAxis(1); }
};

} // namespace Engine
