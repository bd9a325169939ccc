/*
 * Builds tweens that read and write one value of a transform through a getter and setter pair. The
 * public methods supply that pair to Make, which registers the tween, sets its target and ties it
 * to the object's life. Jumps and punches start from an ordinary move, scale or rotation tween and
 * replace its straight blend with a shape computed from JumpFraction or PunchFraction. A null
 * transform yields a null tween, which the shape helpers pass through.
 */
#include "platform/tween/TransformTweens.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"

#include <cmath>
#include <numbers>

namespace Engine {

namespace {

// Registers a tween of one transform value, linked to the life of the transform's object.
template <class T, class Get, class Set>
std::shared_ptr<Tweener<T>> Make(Transform* transform, Get get, Set set, T end, double duration) {
	if (!transform) {
		return nullptr;
	}
	// Holds the object's life token weakly, so the tween can notice the object's end without
	// prolonging it.
	std::weak_ptr<const void> life =
	    transform->gameObject() ? transform->gameObject()->LifeToken() : std::weak_ptr<const void>();
	// An empty weak_ptr counts as expired, so linking a transform that has no object would report
	// it dead from the first check. Such a tween gets no link, and since the lambdas hold a raw
	// pointer, the transform must then outlive it.
	bool owned = transform->gameObject() != nullptr;
	auto tween = Tweens::To<T>([transform, get] { return get(transform); },
	                           [transform, set](T value) { set(transform, value); }, end, duration);
	tween->SetTarget(transform);
	if (owned) {
		tween->SetLink([life] { return !life.expired(); });
	}
	return tween;
}

Vector3 WithX(Vector3 v, float x) {
	return {x, v.y, v.z};
}
Vector3 WithY(Vector3 v, float y) {
	return {v.x, y, v.z};
}

} // namespace

TransformTweens::Vector3Tween TransformTweens::Move(Transform* transform, Vector3 end, double duration) {
	return Make<Vector3>(
	    transform, [](Transform* t) { return t->Position(); }, [](Transform* t, Vector3 v) { t->SetPosition(v); }, end,
	    duration);
}

// The setter reads the current position again at each step and replaces only x, so a MoveX and a
// MoveY can run on one transform together. Move writes the whole vector and would overwrite them.
// The other single-axis tweens follow the same pattern.
TransformTweens::FloatTween TransformTweens::MoveX(Transform* transform, float end, double duration) {
	return Make<float>(
	    transform, [](Transform* t) { return t->Position().x; },
	    [](Transform* t, float x) { t->SetPosition(WithX(t->Position(), x)); }, end, duration);
}

TransformTweens::FloatTween TransformTweens::MoveY(Transform* transform, float end, double duration) {
	return Make<float>(
	    transform, [](Transform* t) { return t->Position().y; },
	    [](Transform* t, float y) { t->SetPosition(WithY(t->Position(), y)); }, end, duration);
}

TransformTweens::Vector3Tween TransformTweens::LocalMove(Transform* transform, Vector3 end, double duration) {
	return Make<Vector3>(
	    transform, [](Transform* t) { return t->LocalPosition(); },
	    [](Transform* t, Vector3 v) { t->SetLocalPosition(v); }, end, duration);
}

TransformTweens::FloatTween TransformTweens::LocalMoveX(Transform* transform, float end, double duration) {
	return Make<float>(
	    transform, [](Transform* t) { return t->LocalPosition().x; },
	    [](Transform* t, float x) { t->SetLocalPosition(WithX(t->LocalPosition(), x)); }, end, duration);
}

TransformTweens::FloatTween TransformTweens::LocalMoveY(Transform* transform, float end, double duration) {
	return Make<float>(
	    transform, [](Transform* t) { return t->LocalPosition().y; },
	    [](Transform* t, float y) { t->SetLocalPosition(WithY(t->LocalPosition(), y)); }, end, duration);
}

TransformTweens::Vector3Tween TransformTweens::Scale(Transform* transform, Vector3 end, double duration) {
	return Make<Vector3>(
	    transform, [](Transform* t) { return t->LocalScale(); }, [](Transform* t, Vector3 v) { t->SetLocalScale(v); },
	    end, duration);
}

// Applies the one factor to z as well as to x and y.
TransformTweens::Vector3Tween TransformTweens::Scale(Transform* transform, float end, double duration) {
	return Scale(transform, Vector3{end, end, end}, duration);
}

TransformTweens::FloatTween TransformTweens::ScaleX(Transform* transform, float end, double duration) {
	return Make<float>(
	    transform, [](Transform* t) { return t->LocalScale().x; },
	    [](Transform* t, float x) { t->SetLocalScale(WithX(t->LocalScale(), x)); }, end, duration);
}

TransformTweens::FloatTween TransformTweens::ScaleY(Transform* transform, float end, double duration) {
	return Make<float>(
	    transform, [](Transform* t) { return t->LocalScale().y; },
	    [](Transform* t, float y) { t->SetLocalScale(WithY(t->LocalScale(), y)); }, end, duration);
}

// Tweens the angle as a plain number, so it runs from the current reading straight to the given
// one and does not look for the shorter way round: 350 to 10 turns back through 340 degrees.
TransformTweens::FloatTween TransformTweens::Rotate(Transform* transform, float degrees, double duration) {
	return Make<float>(
	    transform, [](Transform* t) { return t->Rotation(); }, [](Transform* t, float v) { t->SetRotation(v); },
	    degrees, duration);
}

TransformTweens::FloatTween TransformTweens::LocalRotate(Transform* transform, float degrees, double duration) {
	return Make<float>(
	    transform, [](Transform* t) { return t->LocalRotation(); },
	    [](Transform* t, float v) { t->SetLocalRotation(v); }, degrees, duration);
}

// Splits the run into equal jumps and returns the height within the current one. With 2 jumps, t =
// 0.25 gives phase 0.5 and height 1, the top of the first arc, and t = 0.5 gives phase 0, back on
// the ground. Fewer than 1 jump counts as 1.
double TransformTweens::JumpFraction(double t, int numJumps) {
	int jumps = numJumps < 1 ? 1 : numJumps;
	double phase = t * jumps - std::floor(t * jumps);
	// Past the end the phase would begin another arc, for example when an overshooting ease gives
	// t = 1.1, so the height is held at 0.
	if (t >= 1) {
		phase = 0;
	}
	// Up eased out and down eased in, as one parabola per jump.
	return 4 * phase * (1 - phase);
}

// A sine with one half-wave per swing, fading linearly to 0. With vibrato 10 and elasticity 1, t =
// 0.05 gives 0.95 and t = 0.15 gives -0.85. Elasticity scales only the negative half-waves, so at
// 0 the value returns to rest but does not cross it.
double TransformTweens::PunchFraction(double t, int vibrato, float elasticity) {
	if (t <= 0 || t >= 1) {
		return 0;
	}
	int swings = vibrato < 1 ? 1 : vibrato;
	double swing = std::sin(std::numbers::pi * swings * t);
	if (swing < 0) {
		swing *= elasticity < 0 ? 0 : (elasticity > 1 ? 1 : elasticity);
	}
	return (1 - t) * swing;
}

namespace {

TransformTweens::Vector3Tween WithJump(TransformTweens::Vector3Tween tween, float power, int numJumps) {
	if (tween) {
		tween->SetShape([power, numJumps](const Vector3& start, const Vector3& end, double t) {
			// The arc is added to the straight line from start to end, so power is measured from
			// that line and not from the ground. Going from y 0 to y 4 with power 2 and one jump,
			// the middle is at 2 + 2 = 4.
			Vector3 at = start + (end - start) * static_cast<float>(t);
			at.y += power * static_cast<float>(TransformTweens::JumpFraction(t, numJumps));
			return at;
		});
		// Replaces the default ease so that the jumps take equal time; an ease set later on the
		// result bends the travel and the arcs together.
		tween->SetEase(Ease::Linear);
	}
	return tween;
}

template <class T>
std::shared_ptr<Tweener<T>> WithPunch(std::shared_ptr<Tweener<T>> tween, T punch, int vibrato, float elasticity) {
	if (tween) {
		// The end is the start: a punch comes back to rest. The swing itself is the shape.
		tween->SetRelative();
		tween->SetEase(Ease::Linear);
		// Ignores the end it is given and offsets the start alone, so the tween rests exactly
		// where it began because PunchFraction is 0 at both ends. A punch of 0.2 on a scale of 1,
		// at t = 0.05 with vibrato 10, gives 1.19.
		tween->SetShape([punch, vibrato, elasticity](const T& start, const T&, double t) {
			return start + punch * static_cast<float>(TransformTweens::PunchFraction(t, vibrato, elasticity));
		});
	}
	return tween;
}

} // namespace

TransformTweens::Vector3Tween TransformTweens::Jump(Transform* transform, Vector3 end, float power, int numJumps,
                                                    double duration) {
	return WithJump(Move(transform, end, duration), power, numJumps);
}

TransformTweens::Vector3Tween TransformTweens::LocalJump(Transform* transform, Vector3 end, float power, int numJumps,
                                                         double duration) {
	// Height is added to the local y here, so a rotated parent tilts the arcs, unlike in Jump.
	return WithJump(LocalMove(transform, end, duration), power, numJumps);
}

TransformTweens::Vector3Tween TransformTweens::PunchPosition(Transform* transform, Vector3 punch, double duration,
                                                             int vibrato, float elasticity) {
	// Works on the local position, so the swing follows a parent that moves meanwhile. The end
	// passed is only a placeholder offset that WithPunch makes relative; the punch itself travels
	// in the shape.
	return WithPunch(LocalMove(transform, Vector3{}, duration), punch, vibrato, elasticity);
}

TransformTweens::Vector3Tween TransformTweens::PunchScale(Transform* transform, Vector3 punch, double duration,
                                                          int vibrato, float elasticity) {
	return WithPunch(Scale(transform, Vector3{}, duration), punch, vibrato, elasticity);
}

TransformTweens::FloatTween TransformTweens::PunchRotation(Transform* transform, float punch, double duration,
                                                           int vibrato, float elasticity) {
	// The punch is in degrees and is added to the local rotation the tween starts from.
	return WithPunch(LocalRotate(transform, 0.0f, duration), punch, vibrato, elasticity);
}

} // namespace Engine
