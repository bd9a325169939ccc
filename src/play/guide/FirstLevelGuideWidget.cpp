/*
 * Runs the finger of the first level: Show restarts the glide along the given word, and Hide stops
 * it together with the tween and the bubble.
 */
#include "play/guide/FirstLevelGuideWidget.h"

#include "platform/tween/Tweens.h"
#include "play/guide/GuidUI.h"

namespace Gridwell {

void FirstLevelGuideWidget::Show(const std::string& word, const std::vector<SelectableWord>& words) {
	SetAlpha(0);
	gameObject()->SetActive(true);
	if (fingerRoutine.IsRunning())
		StopCoroutine(fingerRoutine);
	fingerRoutine = StartCoroutine(FingerGuideAnim(word, words, 0));
}

void FirstLevelGuideWidget::Hide() {
	if (fingerRoutine.IsRunning())
		StopCoroutine(fingerRoutine);
	fingerRoutine = {};
	// The glide tween runs apart from the routine and needs its own stop.
	Engine::Tweens::Kill(transform());
	gameObject()->SetActive(false);
	if (GuidUI* tips = GuidUI::Exists() ? GuidUI::Instance() : nullptr)
		tips->FirstLevelGuid(false, "", {}, false);
}

} // namespace Gridwell
