#pragma once

#include <optional>
#include <string_view>

namespace Engine {

// The standard easing curves. Each maps the fraction of a run (0..1) to the fraction of the change
// applied; Back and Elastic leave 0..1 on the way and end exactly on 0 and 1.
enum class Ease {
	Linear,
	InSine,
	OutSine,
	InOutSine,
	InQuad,
	OutQuad,
	InOutQuad,
	InCubic,
	OutCubic,
	InOutCubic,
	InCirc,
	OutCirc,
	InOutCirc,
	InBack,
	OutBack,
	InOutBack,
	InElastic,
	OutElastic,
	InOutElastic,
	InOutQuart,
};

// What a tween uses when nobody sets an ease: a soft landing without overshoot. Sequences are linear
// unless told otherwise, so the tweens inside them keep their own timing.
inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;

// The eased fraction at t (clamped to 0..1).
double Evaluate(Ease ease, double t);

// The ease of a name such as "OutQuad" or "inOutSine" (case does not matter); none when unknown.
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

} // namespace Engine
