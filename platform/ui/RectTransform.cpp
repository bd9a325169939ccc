/*
 * Derives a rectangle's size and place from its anchors, pivot, anchored position and size delta.
 * Sizes are computed on demand by walking up through the parents, so a parent's change needs no
 * update in its children. Setters that can alter the size mark the rectangle for layout, while
 * pure moves do not. Parent changes mark the old and the new parent instead, because their sets of
 * children changed.
 */
#include "platform/ui/RectTransform.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/LayoutRebuilder.h"

namespace Engine {

RectTransform::RectTransform(GameObject* owner) : Transform(owner) {
	// A new child changes what a layout group above it lays out.
	ParentChanged();
}

GameObject* RectTransform::Create(std::string name, GameObject* parent) {
	return GameObject::CreateWith<RectTransform>(std::move(name), parent);
}

RectTransform* RectTransform::Of(const GameObject* object) {
	return object ? dynamic_cast<RectTransform*>(object->GetTransform()) : nullptr;
}

void RectTransform::SetAnchorMin(Vector2 value) {
	if (value == anchorMinValue) {
		return;
	}
	anchorMinValue = value;
	Changed();
}

void RectTransform::SetAnchorMax(Vector2 value) {
	if (value == anchorMaxValue) {
		return;
	}
	anchorMaxValue = value;
	Changed();
}

void RectTransform::SetPivot(Vector2 value) {
	if (value == pivotValue) {
		return;
	}
	pivotValue = value;
	Changed();
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
	// A move changes no size, so no layout mark is made, and scrolling content can set this every
	// frame without causing a rebuild.
	anchoredPositionValue = value;
}

void RectTransform::SetSizeDelta(Vector2 value) {
	if (value == sizeDeltaValue) {
		return;
	}
	sizeDeltaValue = value;
	Changed();
}

// The distance from the lower anchor to the rectangle's lower corner. A position of 10, a size
// delta of 100 and a pivot of 0.5 give -40 here and 60 for offsetMax.
Vector2 RectTransform::offsetMin() const {
	return {anchoredPositionValue.x - sizeDeltaValue.x * pivotValue.x,
	        anchoredPositionValue.y - sizeDeltaValue.y * pivotValue.y};
}

Vector2 RectTransform::offsetMax() const {
	return {anchoredPositionValue.x + sizeDeltaValue.x * (1 - pivotValue.x),
	        anchoredPositionValue.y + sizeDeltaValue.y * (1 - pivotValue.y)};
}

// Moves the lower edges and keeps the upper ones. With those numbers, setting -20 is a change of
// 20: the size delta becomes 80 and the position 20, so offsetMax is still 60.
void RectTransform::SetOffsetMin(Vector2 value) {
	const Vector2 change = value - offsetMin();
	sizeDeltaValue = sizeDeltaValue - change;
	anchoredPositionValue =
	    anchoredPositionValue + Vector2{change.x * (1 - pivotValue.x), change.y * (1 - pivotValue.y)};
	Changed();
}

void RectTransform::SetOffsetMax(Vector2 value) {
	const Vector2 change = value - offsetMax();
	sizeDeltaValue = sizeDeltaValue + change;
	// The position moves by the pivot's share of the growth, which keeps offsetMin where it was.
	anchoredPositionValue = anchoredPositionValue + Vector2{change.x * pivotValue.x, change.y * pivotValue.y};
	Changed();
}

void RectTransform::Stretch() {
	anchorMinValue = {0, 0};
	anchorMaxValue = {1, 1};
	anchoredPositionValue = {};
	sizeDeltaValue = {};
	// One mark covers all four fields, which is why they are written directly and not through the
	// setters. The pivot is kept.
	Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
	const RectF parent = ParentRect();
	const float span = axis == 0 ? (anchorMaxValue.x - anchorMinValue.x) * parent.width
	                             : (anchorMaxValue.y - anchorMinValue.y) * parent.height;
	Vector2 delta = sizeDeltaValue;
	(axis == 0 ? delta.x : delta.y) = size - span;
	SetSizeDelta(delta);
}

RectF RectTransform::ParentRect() const {
	if (const auto* parent = dynamic_cast<const RectTransform*>(Parent())) {
		return parent->rect();
	}
	return {};
}

Vector2 RectTransform::Size() const {
	const RectF parent = ParentRect();
	return {(anchorMaxValue.x - anchorMinValue.x) * parent.width + sizeDeltaValue.x,
	        (anchorMaxValue.y - anchorMinValue.y) * parent.height + sizeDeltaValue.y};
}

// Local space has its origin at the pivot: a size of 100 by 40 with pivot (0.5, 0) gives x -50 and
// y 0.
RectF RectTransform::rect() const {
	const Vector2 size = Size();
	return {-pivotValue.x * size.x, -pivotValue.y * size.y, size.x, size.y};
}

Vector3 RectTransform::LocalPosition() const {
	const RectF parent = ParentRect();
	// The anchor reference point: where the pivot would sit with a zero anchored position.
	const float minX = parent.x + anchorMinValue.x * parent.width, maxX = parent.x + anchorMaxValue.x * parent.width;
	const float minY = parent.y + anchorMinValue.y * parent.height, maxY = parent.y + anchorMaxValue.y * parent.height;
	// In a parent 200 wide with a centred pivot, x runs from -100 to 100. Both anchors at 0 and a
	// position of 10 give -90.
	return {minX + (maxX - minX) * pivotValue.x + anchoredPositionValue.x,
	        minY + (maxY - minY) * pivotValue.y + anchoredPositionValue.y, z};
}

void RectTransform::SetLocalPosition(Vector3 position) {
	const Vector3 now = LocalPosition();
	// Only the difference is added, so the anchors stay as they are and LocalPosition then returns
	// the requested point.
	anchoredPositionValue = anchoredPositionValue + Vector2{position.x - now.x, position.y - now.y};
	z = position.z;
}

// The order is bottom left, top left, top right, bottom right in local space. Callers pick corners
// by index, so it must not change.
void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
	const RectF r = rect();
	const Matrix2D world = LocalToWorld();
	corners[0] = world.Apply({r.x, r.y, 0});
	corners[1] = world.Apply({r.x, r.y + r.height, 0});
	corners[2] = world.Apply({r.x + r.width, r.y + r.height, 0});
	corners[3] = world.Apply({r.x + r.width, r.y, 0});
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& local) const {
	Matrix2D inverse;
	// Fails when the matrix has no inverse, as with a zero scale, and leaves local untouched.
	if (!LocalToWorld().Inverse(inverse)) {
		return false;
	}
	const Vector3 point = inverse.Apply({screenPoint.x, screenPoint.y, 0});
	local = {point.x, point.y};
	return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
	Vector2 local;
	if (!ScreenPointToLocalPoint(screenPoint, local)) {
		return false;
	}
	const RectF r = rect();
	// All edges are inclusive, so a point on the border shared by two rectangles is in both.
	return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

Vector2 RectTransform::LocalToScreenPoint(Vector2 local) const {
	const Vector3 world = TransformPoint({local.x, local.y, 0});
	return {world.x, world.y};
}

void RectTransform::ParentChanged() {
	// The old parent is a plain pointer and may have been freed, so its life token is checked
	// before the pointer is used.
	if (layoutParent && !layoutParentLife.expired()) {
		LayoutRebuilder::MarkLayoutForRebuild(layoutParent);
	}
	layoutParent = dynamic_cast<RectTransform*>(Parent());
	layoutParentLife = layoutParent ? layoutParent->gameObject()->LifeToken() : std::weak_ptr<const void>();
	if (layoutParent) {
		LayoutRebuilder::MarkLayoutForRebuild(layoutParent);
	}
}

// Marks this rectangle itself; the layout phase later climbs to the group that has to be rebuilt.
// During a rebuild the mark is ignored, so sizes set by layout controllers do not queue more work.
void RectTransform::Changed() {
	LayoutRebuilder::MarkLayoutForRebuild(this);
}

} // namespace Engine
