/*
 * Measures and places children for both the row and the column group; isVertical picks which axis
 * is the main one. CalcAlongAxis adds sizes up along the main axis and takes the largest across
 * it. SetChildrenAlongAxis reads those totals back to share out the real size, so the input pass
 * for an axis must run before its layout pass. Both get their numbers from GetChildSizes, which
 * keeps the totals in step with the children.
 */
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

void HorizontalOrVerticalLayoutGroup::SetSpacing(float value) {
	spacingValue = value;
	SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildControlWidth(bool value) {
	controlSize[0] = value;
	SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildControlHeight(bool value) {
	controlSize[1] = value;
	SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildForceExpandWidth(bool value) {
	forceExpand[0] = value;
	SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildForceExpandHeight(bool value) {
	forceExpand[1] = value;
	SetDirty();
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, float& min, float& preferred,
                                                    float& flexible) const {
	if (controlSize[axis]) {
		min = LayoutUtility::GetMinSize(child, axis);
		preferred = LayoutUtility::GetPreferredSize(child, axis);
		flexible = LayoutUtility::GetFlexibleSize(child, axis);
	} else {
		// With minimum and preferred equal, the child's space does not shrink when room is short.
		min = preferred = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
		flexible = 0;
	}
	// Applies to children of uncontrolled size too: their space grows, while they keep their own
	// size inside it.
	if (forceExpand[axis]) {
		flexible = std::max(flexible, 1.0f);
	}
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
	const float combinedPadding = axis == 0 ? padding().horizontal() : padding().vertical();
	float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
	// True when the axis runs across the group: width for a column, height for a row.
	const bool alongOtherAxis = isVertical != (axis == 1);
	for (RectTransform* child : RectChildren()) {
		float min, preferred, flexible;
		GetChildSizes(child, axis, min, preferred, flexible);
		if (alongOtherAxis) {
			totalMin = std::max(min + combinedPadding, totalMin);
			totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
			totalFlexible = std::max(flexible, totalFlexible);
		} else {
			totalMin += min + spacingValue;
			totalPreferred += preferred + spacingValue;
			totalFlexible += flexible;
		}
	}
	// Each child added a gap after itself, so the last is removed: three children of 50 with
	// spacing 10 come to 180, then 170. With no children no gap was added, and only the padding
	// remains.
	if (!alongOtherAxis && !RectChildren().empty()) {
		totalMin -= spacingValue;
		totalPreferred -= spacingValue;
	}
	// Keeps preferred from falling below the minimum, even where a child reports it so.
	SetLayoutInputForAxis(totalMin, std::max(totalMin, totalPreferred), totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
	const Vector2 rectSize = Rect()->Size();
	const float size = axis == 0 ? rectSize.x : rectSize.y;
	const float alignmentOnAxis = AlignmentOnAxis(childAlignment(), axis);
	const bool alongOtherAxis = isVertical != (axis == 1);
	if (alongOtherAxis) {
		const float innerSize = size - (axis == 0 ? padding().horizontal() : padding().vertical());
		for (RectTransform* child : RectChildren()) {
			float min, preferred, flexible;
			GetChildSizes(child, axis, min, preferred, flexible);
			// A child takes the inner size, held between its minimum and its preferred size, or
			// the full size if it is flexible. With 200 inside, minimum 50 and preferred 120, it
			// gets 120, or 200 when flexible; a minimum of 250 overflows the group. The inner max
			// keeps the upper bound from dropping below the lower one, which std::clamp requires.
			const float requiredSpace = std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
			const float startOffset = GetStartOffset(axis, requiredSpace);
			if (controlSize[axis]) {
				SetChildAlongAxis(child, axis, startOffset, requiredSpace);
			} else {
				// Moves the child within its space by the alignment fraction: 80 wide in a space
				// of 200 at 0.5, it shifts by 60.
				const float own = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
				SetChildAlongAxis(child, axis, startOffset + (requiredSpace - own) * alignmentOnAxis);
			}
		}
		return;
	}
	float position = axis == 0 ? padding().left : padding().top;
	float flexibleMultiplier = 0;
	const float totalMin = axis == 0 ? minWidth() : minHeight();
	const float totalPreferred = axis == 0 ? preferredWidth() : preferredHeight();
	const float totalFlexible = axis == 0 ? flexibleWidth() : flexibleHeight();
	const float surplus = size - totalPreferred;
	if (surplus > 0) {
		// Nobody can take the spare room, so the children move together as one aligned block. The
		// totals include padding, which is taken off for GetStartOffset.
		if (totalFlexible == 0) {
			position =
			    GetStartOffset(axis, totalPreferred - (axis == 0 ? padding().horizontal() : padding().vertical()));
		} else {
			// Spare room per unit of flexible size: a surplus of 100 over children with 1 and 3
			// gives 25 per unit, so 25 and 75.
			flexibleMultiplier = surplus / totalFlexible;
		}
	}
	float minMaxLerp = 0;
	// Equal totals would divide by zero. Otherwise this tells how far the children get from
	// minimum to preferred: with totals 100 and 300 and a size of 200 it is 0.5, and a child
	// between 40 and 100 gets 70.
	if (totalMin != totalPreferred) {
		minMaxLerp = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
	}
	for (RectTransform* child : RectChildren()) {
		float min, preferred, flexible;
		GetChildSizes(child, axis, min, preferred, flexible);
		float childSize = min + (preferred - min) * minMaxLerp;
		childSize += flexible * flexibleMultiplier;
		if (controlSize[axis]) {
			SetChildAlongAxis(child, axis, position, childSize);
		} else {
			const float own = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
			SetChildAlongAxis(child, axis, position + (childSize - own) * alignmentOnAxis);
		}
		// Advances by the space given, not by the child's own size, so an uncontrolled child does
		// not shift the ones after it.
		position += childSize + spacingValue;
	}
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
	LayoutGroup::CalculateLayoutInputHorizontal();
	CalcAlongAxis(0);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
	LayoutGroup::CalculateLayoutInputHorizontal();
	CalcAlongAxis(0);
}

} // namespace Engine
