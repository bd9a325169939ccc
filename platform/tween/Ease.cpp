/*
 * Computes easing curves and converts between eases and their names. Evaluate clamps the time and
 * picks the formula, handing the elastic curves to helpers that treat the two ends separately. The
 * name table serves both lookup directions by index, so its order is tied to the enum.
 */
#include "platform/tween/Ease.h"

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {

constexpr double PI = std::numbers::pi;
// The usual overshoot of the back curves (about 10 %).
constexpr double BACK = 1.70158;
constexpr double BACK_IN_OUT = BACK * 1.525;

// Indexed by the enum's numeric value, so the order must match Ease entry for entry; a new ease
// goes at the same position in both.
constexpr std::array<std::string_view, 20> NAMES = {
    "Linear",  "InSine",    "OutSine",    "InOutSine",  "InQuad",       "OutQuad",   "InOutQuad",
    "InCubic", "OutCubic",  "InOutCubic", "InCirc",     "OutCirc",      "InOutCirc", "InBack",
    "OutBack", "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InOutQuart",
};

double Elastic(double t, bool in) {
	// The formulas miss the ends slightly: the in curve gives about -0.0005 at 0 and the out curve
	// about 1.0005 at 1. Returning 0 and 1 directly makes a run start and land exactly.
	if (t <= 0 || t >= 1) {
		return t <= 0 ? 0 : 1;
	}
	constexpr double period = 2 * PI / 3;
	if (in) {
		return -std::pow(2, 10 * t - 10) * std::sin((10 * t - 10.75) * period);
	}
	return std::pow(2, -10 * t) * std::sin((10 * t - 0.75) * period) + 1;
}

double InOutElastic(double t) {
	if (t <= 0 || t >= 1) {
		return t <= 0 ? 0 : 1;
	}
	constexpr double period = 2 * PI / 4.5;
	if (t < 0.5) {
		return -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * period)) / 2;
	}
	// At t = 0.5 the sine is -1, giving -1 / 2 + 1 = 0.5, where the first half also arrives, so
	// the halves join without a step.
	return std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * period) / 2 + 1;
}

} // namespace

double Evaluate(Ease ease, double t) {
	// The clamp also keeps the square roots of the circular curves from getting negative
	// arguments.
	t = t < 0 ? 0 : (t > 1 ? 1 : t);
	switch (ease) {
	case Ease::Linear:
		return t;
	case Ease::InSine:
		return 1 - std::cos(t * PI / 2);
	case Ease::OutSine:
		return std::sin(t * PI / 2);
	case Ease::InOutSine:
		return -(std::cos(PI * t) - 1) / 2;
	case Ease::InQuad:
		return t * t;
	case Ease::OutQuad:
		return 1 - (1 - t) * (1 - t);
	case Ease::InOutQuad:
		// Each half covers half the change, the second mirroring the first: 0.25 gives 0.125 and
		// 0.75 gives 0.875. The cubic and quartic versions work the same way.
		return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
	case Ease::InCubic:
		return t * t * t;
	case Ease::OutCubic:
		return 1 - std::pow(1 - t, 3);
	case Ease::InOutCubic:
		return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
	case Ease::InOutQuart:
		return t < 0.5 ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4) / 2;
	case Ease::InCirc:
		return 1 - std::sqrt(1 - t * t);
	case Ease::OutCirc:
		return std::sqrt(1 - (t - 1) * (t - 1));
	case Ease::InOutCirc:
		return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
	case Ease::InBack:
		// Dips below 0 before rising: t = 0.5 gives about -0.088. OutBack mirrors it, reaching
		// about 1.088 there.
		return (BACK + 1) * t * t * t - BACK * t * t;
	case Ease::OutBack:
		return 1 + (BACK + 1) * std::pow(t - 1, 3) + BACK * std::pow(t - 1, 2);
	case Ease::InOutBack:
		return t < 0.5 ? (std::pow(2 * t, 2) * ((BACK_IN_OUT + 1) * 2 * t - BACK_IN_OUT)) / 2
		               : (std::pow(2 * t - 2, 2) * ((BACK_IN_OUT + 1) * (2 * t - 2) + BACK_IN_OUT) + 2) / 2;
	case Ease::InElastic:
		return Elastic(t, true);
	case Ease::OutElastic:
		return Elastic(t, false);
	case Ease::InOutElastic:
		return InOutElastic(t);
	}
	// Reached only by a value outside the enumerators, which then behaves as linear; EaseName
	// falls back to the same ease.
	return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
	for (size_t i = 0; i < NAMES.size(); ++i) {
		std::string_view known = NAMES[i];
		// Equal lengths are what make indexing name by known's positions valid below.
		if (known.size() != name.size()) {
			continue;
		}
		bool same = true;
		for (size_t c = 0; c < known.size() && same; ++c) {
			// tolower needs a value in unsigned char range, and plain char may be negative.
			same =
			    std::tolower(static_cast<unsigned char>(known[c])) == std::tolower(static_cast<unsigned char>(name[c]));
		}
		if (same) {
			return static_cast<Ease>(i);
		}
	}
	return std::nullopt;
}

std::string_view EaseName(Ease ease) {
	size_t index = static_cast<size_t>(ease);
	return index < NAMES.size() ? NAMES[index] : std::string_view("Linear");
}

} // namespace Engine
