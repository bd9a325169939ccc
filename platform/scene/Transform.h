#pragma once

#include "platform/scene/Vector.h"

namespace Engine {

class GameObject;

// Where an object sits: position, rotation about z (degrees) and scale, relative to its parent's
// transform. The game is flat, so rotation has one axis and z only orders. Owned by its GameObject.
// A UI rectangle derives from it and may compute the local position from its own layout values; it then
// overrides LocalPosition/SetLocalPosition, and everything world-side follows.
class Transform {
public:
	explicit Transform(GameObject* owner) : owner(owner) {}
	virtual ~Transform() = default;
	Transform(const Transform&) = delete;
	Transform& operator=(const Transform&) = delete;

	GameObject* gameObject() const { return owner; }
	// The parent object's transform, or null at the top of the scene.
	Transform* Parent() const;

	// Local values.
	virtual Vector3 LocalPosition() const { return localPosition; }
	virtual void SetLocalPosition(Vector3 position) { localPosition = position; }
	float LocalRotation() const { return localRotation; }
	void SetLocalRotation(float degrees) { localRotation = degrees; }
	Vector3 LocalScale() const { return localScale; }
	void SetLocalScale(Vector3 scale) { localScale = scale; }

	// World values. The world scale is the product of the scales on the way up, which is exact unless a
	// rotated parent scales unevenly.
	Vector3 Position() const;
	void SetPosition(Vector3 position);
	float Rotation() const;
	void SetRotation(float degrees);
	Vector3 LossyScale() const;

	Matrix2D LocalMatrix() const { return Matrix2D::TRS(LocalPosition(), localRotation, localScale); }
	Matrix2D LocalToWorld() const;
	Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().Apply(local); }
	Vector3 InverseTransformPoint(Vector3 world) const;

protected:
	// Called after the object moved to another parent (already in place).
	virtual void ParentChanged() {}

private:
	friend class GameObject;

	GameObject* owner;
	Vector3 localPosition;
	float localRotation = 0;
	Vector3 localScale = Vector3::One();
};

} // namespace Engine
