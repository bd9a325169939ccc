#pragma once

#include "core/framework/SingletonComponent.h"

#include <string>

namespace Engine {
class CanvasGroup;
class RectTransform;
class Text;
} // namespace Engine

namespace Pelkan {

// A one-line message faded in over 0.3 s and faded out once DisplaySeconds have passed since it was
// shown. The countdown runs on the fixed step all the time, so a fade-out starts every DisplaySeconds
// whether a message shows or not. It does not register itself: Instance finds it in the scene. Without a
// panel set before its creation it builds its own. Main thread only.
class Toast : public SingletonComponent<Toast> {
public:
	// An empty message is logged and ignored.
	void Show(const std::string& msg);
	// Fades out over 0.3 s, or at once when showAnim is false.
	void Hide(bool showAnim);

	Engine::Text* displayText = nullptr;
	Engine::RectTransform* contianer = nullptr;
	Engine::CanvasGroup* rectCanvasGroup = nullptr;
	float DisplaySeconds = 2;
	// Seconds to the next fade-out.
	float time = 0;

	static constexpr const char* _LogTag = "Toast";

protected:
	void Awake() override;
	void FixedUpdate() override;

private:
	void BuildView();
	void FadeTo(float alpha);
};

} // namespace Pelkan
