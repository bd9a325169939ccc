#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Vector.h"

#include <functional>
#include <string>

namespace Engine {
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
} // namespace Engine

namespace Gridwell {

class KvButton;

// One tip bubble over the game view: a message, and a button that is shown only when asked for (the bubble
// is then its full height, else 100 units lower, its message taking the button's room; a longer text grows
// it to fit). Placed at its parent's centre, left where it is, or
// centred above a world point; it fades in after a delay through a canvas group of its own. Main thread only.
class GuidWidget : public Pelkan::BaseBehaviour {
public:
	// The position that centres the bubble in its parent; the zero vector leaves it where it is.
	static constexpr Engine::Vector3 CENTRE = {1, 1, 1};

	// Scene references.
	Engine::RectTransform* uiContainer = nullptr;
	Engine::Text* message = nullptr;
	KvButton* button = nullptr;
	Engine::Text* btnText = nullptr;

	// Taken on first use.
	Engine::RectTransform* _Rect = nullptr;
	float _DefaultWidth = 0;
	float _DefaultHeight = 0;

	// A hidden bubble of the given size under parent, with its editor text and button caption.
	static GuidWidget* Build(Engine::GameObject* parent, const std::string& name, const std::string& text,
	                         const std::string& buttonText, Engine::Vector2 size);

	// An empty text keeps the message; a null click keeps the button's listeners; an empty button text
	// keeps the caption.
	void Show(const std::string& text, std::function<void()> click, Engine::Vector3 position, bool showButton,
	          float delay, float fadeDuration, const std::string& buttonText = "");
	void Hide();

	static constexpr const char* _LogTag = "GuidWidget";

private:
	void FitMessage(bool showButton);
	Engine::Routine FadeIn(float delay, float fadeDuration);
	Engine::CanvasGroup* Group();

	Engine::RoutineHandle fading;
};

} // namespace Gridwell
