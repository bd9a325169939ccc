/*
 * Holds what layout groups share: it collects the children to place, stores the group's own size
 * totals, and offers helpers to position children. CalculateLayoutInputHorizontal must run before
 * the collected children are used, since it rebuilds that list.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

RectTransform* LayoutGroup::Rect() const {
	return RectTransform::Of(gameObject());
}

void LayoutGroup::SetPadding(RectOffset value) {
	paddingValue = value;
	SetDirty();
}

void LayoutGroup::SetChildAlignment(TextAnchor value) {
	alignment = value;
	SetDirty();
}

void LayoutGroup::OnEnable() {
	SetDirty();
}

void LayoutGroup::OnDisable() {
	SetDirty();
}

void LayoutGroup::LateUpdate() {
	std::vector<std::pair<const GameObject*, bool>> now;
	for (GameObject* child : gameObject()->Children()) {
		if (!child->IsDestroyed()) {
			now.emplace_back(child, child->ActiveSelf());
		}
	}
	// The comparison covers order as well as presence and active state, so reordering children
	// also triggers a rebuild.
	if (now != seenChildren) {
		seenChildren = std::move(now);
		SetDirty();
	}
}

void LayoutGroup::SetDirty() {
	if (RectTransform* rect = Rect()) {
		LayoutRebuilder::MarkLayoutForRebuild(rect);
	}
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
	rectChildren.clear();
	for (GameObject* child : gameObject()->Children()) {
		RectTransform* rect = RectTransform::Of(child);
		// An object destroyed this frame is already out of the layout.
		if (rect && child->ActiveInHierarchy() && !child->IsDestroyed() && !LayoutUtility::IgnoresLayout(rect)) {
			rectChildren.push_back(rect);
		}
	}
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
	totalMin[axis] = min;
	totalPreferred[axis] = preferred;
	totalFlexible[axis] = flexible;
}

// The space left over is shared by the alignment. With a width of 300, paddings of 10 and content
// of 100, the surplus is 180; a factor of 0.5 starts the content at 10 + 90 = 100.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
	const float requiredSpace =
	    requiredSpaceWithoutPadding + (axis == 0 ? paddingValue.horizontal() : paddingValue.vertical());
	const Vector2 size = Rect()->Size();
	const float surplus = (axis == 0 ? size.x : size.y) - requiredSpace;
	return (axis == 0 ? paddingValue.left : paddingValue.top) + surplus * AlignmentOnAxis(alignment, axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float position, float size) {
	Vector2 delta = child->sizeDelta();
	(axis == 0 ? delta.x : delta.y) = size;
	// The size goes in first, because the placement below reads it back from sizeDelta.
	child->SetSizeDelta(delta);
	SetChildAlongAxis(child, axis, position);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float position) {
	// With both anchors on one point, sizeDelta is the child's actual size.
	child->SetAnchorMin({0, 1});
	child->SetAnchorMax({0, 1});
	Vector2 anchored = child->anchoredPosition();
	const Vector2 size = child->sizeDelta();
	if (axis == 0) {
		// The anchored position locates the pivot, not the edge: position 20 with width 100 and
		// pivot 0.5 gives 70.
		anchored.x = position + size.x * child->pivot().x;
	} else {
		// Positions count down while y runs up: position 20 with height 40 and pivot 0.5 gives
		// -40.
		anchored.y = -position - size.y * (1 - child->pivot().y);
	}
	child->SetAnchoredPosition(anchored);
}

} // namespace Engine
