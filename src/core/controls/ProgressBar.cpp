/*
 * Turns a fraction or a count into a bar and its text. Both SetValue overloads go the same way:
 * the one-time reset, the clamp to 0..1, the text, then Show, which prefers the slider and falls
 * back to the image. ProgressBarAnim drives the same widgets frame by frame without going through
 * the reset or Show, and takes its time from the system clock.
 */
#include "core/controls/ProgressBar.h"

#include "core/framework/Utilities.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace Pelkan {

namespace {

// NaN (0 out of 0, or a NaN handed in) shows as empty rather than poisoning the slider and the text.
float Fraction(float value) {
	return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

} // namespace

// The flag makes the reset happen once, just before the first value is shown, so later values
// never flash through zero.
void ProgressBar::CheckInitial() {
	if (_HasInitialed) {
		return;
	}
	if (Engine::Slider* bar = slider.Get()) {
		bar->SetValue(0);
		if (Engine::GameObject* fill = sliderFillArea.Get()) {
			fill->SetActive(false);
		}
	} else if (Engine::Image* image = fillImage.Get()) {
		image->SetFillAmount(0);
	}
	_HasInitialed = true;
}

void ProgressBar::Show(float value) {
	if (Engine::Slider* bar = slider.Get()) {
		bar->SetValue(value);
		if (Engine::GameObject* fill = sliderFillArea.Get()) {
			fill->SetActive(value > 0);
		}
	} else if (Engine::Image* image = fillImage.Get()) {
		image->SetFillAmount(value);
	}
}

void ProgressBar::SetValue(float progress, bool renewText) {
	CheckInitial();
	const float value = Fraction(progress);
	if (renewText && progressText) {
		// Rounding up keeps a small start visible: 0.001 gives 0.1 and reads 1%, while 0.421 gives
		// 42.1 and reads 43%.
		progressText->SetText(
		    Engine::Format::Fill("{0}%", static_cast<int>(std::ceil(static_cast<double>(value * 100.0f)))));
	}
	Show(value);
}

void ProgressBar::SetValue(int molecular, int numerator) {
	CheckInitial();
	const float value = Fraction(static_cast<float>(molecular) / static_cast<float>(numerator));
	if (progressText) {
		progressText->SetText(Engine::Format::Fill("{0}/{1}", molecular, numerator));
	}
	Show(value);
}

void ProgressBar::SetText(const std::string& text) {
	if (progressText) {
		progressText->SetText(text);
	}
}

void ProgressBar::SetActive(bool show) {
	gameObject()->SetActive(show);
}

Engine::Routine ProgressBar::ProgressBarAnim(float duration, float progressToValue, float delay, bool usefillAmount,
                                             float progressFromValue) {
	float from = progressFromValue;
	// Only the slider takes the start value before the delay; an image keeps its fill, which can
	// then serve as the start.
	if (Engine::Slider* bar = slider.Get()) {
		bar->SetValue(from);
		if (Engine::GameObject* fill = sliderFillArea.Get()) {
			fill->SetActive(true);
		}
	}
	if (progressText) {
		progressText->gameObject()->SetActive(false);
	}
	co_await Engine::Wait::Seconds(delay);
	if (usefillAmount && fillImage) {
		from = fillImage->fillAmount();
	}
	// The end time is taken after the delay, so the delay does not use up the duration. With a
	// duration of 1000 and 250 ms left, f is 1 - 0.25 = 0.75.
	const double end = Utilities::SystemTimeInMilliseconds() + duration;
	while (true) {
		const double now = Utilities::SystemTimeInMilliseconds();
		// A zero duration jumps to the target instead of dividing by zero.
		const float f = duration > 0 ? std::clamp(static_cast<float>(1.0 - (end - now) / duration), 0.0f, 1.0f) : 1.0f;
		const float value = from + (progressToValue - from) * f;
		if (Engine::Slider* bar = slider.Get()) {
			bar->SetValue(value);
		} else if (Engine::Image* image = fillImage.Get()) {
			image->SetFillAmount(value);
		}
		// Tested after the value is written, so the last pass, with f at 1, is still drawn.
		if (now >= end) {
			break;
		}
		co_await Engine::Wait::NextFrame();
	}
}

} // namespace Pelkan
