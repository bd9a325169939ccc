/*
 * Animates a round fill towards each value it is given. SetValue stores the new value and writes
 * the text at once, while the fill follows in a coroutine, so both can run ahead of what the fill
 * shows. isRunning is the lock that makes the coroutines take turns.
 */
#include "core/controls/RadisProgressBar.h"

#include "core/framework/Utilities.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace Pelkan {

namespace {
constexpr double FILL_MILLISECONDS = 150;
}

void RadisProgressBar::SetValue(float value) {
	// Read before the field is overwritten, so queued fills join up: setting 0.4 and then 0.7 from
	// 0 plays 0 to 0.4, then 0.4 to 0.7.
	const float from = currentProgressValue;
	// A NaN would stick in the fill and the text for good.
	currentProgressValue = std::isnan(value) ? 0.0f : std::min(1.0f, value);
	if (gameObject()->ActiveSelf() && gameObject()->ActiveInHierarchy()) {
		StartCoroutine(QueuedFill(from, currentProgressValue));
	} else {
		Fill(currentProgressValue);
	}
	if (progressValue) {
		const float percent = currentProgressValue * 100.0f;
		progressValue->SetText(Engine::Format::Float7(static_cast<double>(percent)) + "%");
	}
}

void RadisProgressBar::Fill(float value) {
	if (Engine::Image* image = progressHandle.Get()) {
		image->SetFillAmount(value);
	}
}

Engine::Routine RadisProgressBar::QueuedFill(float from, float to) {
	co_await Engine::Wait::Until([this] { return !isRunning; });
	isRunning = true;
	const double end = Utilities::SystemTimeInMilliseconds() + FILL_MILLISECONDS;
	Fill(from);
	const float low = std::min(from, to), high = std::max(from, to);
	while (true) {
		const double now = Utilities::SystemTimeInMilliseconds();
		if (now >= end) {
			Fill(to);
			isRunning = false;
			break;
		}
		const float f = static_cast<float>(1.0 - (end - now) / FILL_MILLISECONDS);
		// from may be the larger end, as in 0.8 to 0.3, so the bounds are sorted first; std::clamp
		// needs low <= high.
		Fill(std::clamp(from + (to - from) * f, low, high));
		co_await Engine::Wait::NextFrame();
	}
}

} // namespace Pelkan
