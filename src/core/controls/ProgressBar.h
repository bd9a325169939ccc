#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"

#include <string>

namespace Engine {
class GameObject;
class Image;
class Slider;
class Text;
} // namespace Engine

namespace Pelkan {

// A straight bar with an optional text: a fraction as a percentage, or a count done out of a total,
// shown on a slider or, without one, on an image filled by amount. The first value set resets it to
// zero. Display only; the owner gives the values.
class ProgressBar : public BaseBehaviour {
public:
	Engine::Ref<Engine::Text> progressText;
	Engine::Ref<Engine::Slider> slider;
	// Hidden while the slider's value is 0.
	Engine::Ref<Engine::GameObject> sliderFillArea;
	// Used when there is no slider.
	Engine::Ref<Engine::Image> fillImage;
	bool _HasInitialed = false;

	// Clamped to 0..1; the text shows the percentage rounded up when renewText is set.
	void SetValue(float progress, bool renewText);
	// molecular done out of numerator; the text shows both as given. A total of 0 shows an empty bar.
	void SetValue(int molecular, int numerator);
	void SetText(const std::string& text);
	void SetActive(bool show);
	// Fills from progressFromValue (or the image's fill when usefillAmount) to progressToValue over
	// duration milliseconds of wall-clock time, after delay seconds of game time. Hides the text.
	Engine::Routine ProgressBarAnim(float duration, float progressToValue, float delay, bool usefillAmount,
	                                float progressFromValue);

private:
	void CheckInitial();
	void Show(float value);
};

} // namespace Pelkan
