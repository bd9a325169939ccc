/*
 * Converts between local and world values by climbing the parent chain on each call. Nothing is
 * cached, so a change to an ancestor shows at once and the cost grows with depth.
 */
#include "platform/scene/Transform.h"

#include "platform/scene/GameObject.h"

namespace Engine {

Transform* Transform::Parent() const {
	GameObject* parent = owner ? owner->Parent() : nullptr;
	return parent ? parent->GetTransform() : nullptr;
}

Matrix2D Transform::LocalToWorld() const {
	Transform* parent = Parent();
	// The parent stands on the left, so a point passes through the local matrix first. With a
	// parent at x 10 and scale 2, local x 3 ends at 2 * 3 + 10 = 16.
	return parent ? parent->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

Vector3 Transform::Position() const {
	Transform* parent = Parent();
	return parent ? parent->TransformPoint(LocalPosition()) : LocalPosition();
}

void Transform::SetPosition(Vector3 position) {
	Transform* parent = Parent();
	SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

float Transform::Rotation() const {
	Transform* parent = Parent();
	return parent ? parent->Rotation() + localRotation : localRotation;
}

void Transform::SetRotation(float degrees) {
	Transform* parent = Parent();
	// The difference is not wrapped: 30 degrees under a parent at 90 is stored as -60.
	localRotation = parent ? degrees - parent->Rotation() : degrees;
}

Vector3 Transform::LossyScale() const {
	Transform* parent = Parent();
	if (!parent) {
		return localScale;
	}
	Vector3 above = parent->LossyScale();
	return {above.x * localScale.x, above.y * localScale.y, above.z * localScale.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
	Matrix2D inverse;
	if (!LocalToWorld().Inverse(inverse)) {
		// A zero scale maps everything to one point; the local origin is the only honest answer.
		return {};
	}
	return inverse.Apply(world);
}

} // namespace Engine
