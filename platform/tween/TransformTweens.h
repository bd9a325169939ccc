#pragma once

#include "platform/scene/Vector.h"
#include "platform/tween/Tween.h"

#include <memory>

namespace Engine {

class Transform;

// Ready-made tweens of a transform: world or local position (whole or one axis), scale, rotation about
// z, jumps and punches. Each is made for the transform as its target (for Tweens::Kill) and stops
// silently once the transform's object is destroyed. SetRelative on the result makes the end an
// offset, which is how a rotation is added to the current one. Null when the transform is null.
class TransformTweens {
public:
	using Vector3Tween = std::shared_ptr<Tweener<Vector3>>;
	using FloatTween = std::shared_ptr<Tweener<float>>;

	// Position.
	static Vector3Tween Move(Transform* transform, Vector3 end, double duration);
	static FloatTween MoveX(Transform* transform, float end, double duration);
	static FloatTween MoveY(Transform* transform, float end, double duration);
	static Vector3Tween LocalMove(Transform* transform, Vector3 end, double duration);
	static FloatTween LocalMoveX(Transform* transform, float end, double duration);
	static FloatTween LocalMoveY(Transform* transform, float end, double duration);

	// Local scale.
	static Vector3Tween Scale(Transform* transform, Vector3 end, double duration);
	static Vector3Tween Scale(Transform* transform, float end, double duration);
	static FloatTween ScaleX(Transform* transform, float end, double duration);
	static FloatTween ScaleY(Transform* transform, float end, double duration);

	// Rotation about z in degrees, not wrapped: 0 to 720 turns twice.
	static FloatTween Rotate(Transform* transform, float degrees, double duration);
	static FloatTween LocalRotate(Transform* transform, float degrees, double duration);

	// Moves to end in world space while jumping numJumps times, each arc power units high.
	static Vector3Tween Jump(Transform* transform, Vector3 end, float power, int numJumps, double duration);
	static Vector3Tween LocalJump(Transform* transform, Vector3 end, float power, int numJumps, double duration);

	// Swings away by punch and back, vibrato half-swings decaying to rest where it started; elasticity
	// (0..1) is how far the swings go past the rest point on the other side.
	static Vector3Tween PunchPosition(Transform* transform, Vector3 punch, double duration, int vibrato = 10,
	                                  float elasticity = 1);
	static Vector3Tween PunchScale(Transform* transform, Vector3 punch, double duration, int vibrato = 10,
	                               float elasticity = 1);
	static FloatTween PunchRotation(Transform* transform, float punch, double duration, int vibrato = 10,
	                                float elasticity = 1);

	// The offset fraction of a punch at eased time t; exposed for tweens of other targets.
	static double PunchFraction(double t, int vibrato, float elasticity);
	// The height fraction (0..1) of a jump at eased time t.
	static double JumpFraction(double t, int numJumps);
};

} // namespace Engine
