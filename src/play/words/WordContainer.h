#pragma once

#include "core/themes/KvButton.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Vector.h"

#include <memory>
#include <string>

namespace Engine {
class CanvasGroup;
class GameObject;
class HorizontalLayoutGroup;
class Image;
class RectTransform;
class Sprite;
class Text;
class Transform;
} // namespace Engine

namespace Gridwell {

// One target-word slot of the word list: blank letter tiles until the word is found, then a plate with the
// whole word. Tapping a found plate opens the dictionary on the word; an unfound slot only gives the
// button's own click feedback. Belongs to the word list's pool and is set up again by every Initial.
// Main thread only.
class WordContainer : public KvButton {
public:
	// Parts, set by the template.
	Engine::Ref<Engine::GameObject> lettersContainer;
	Engine::Ref<Engine::GameObject> foundWordContainer;
	Engine::Ref<Engine::Image> foundWordBkgImage;
	Engine::Ref<Engine::Text> foundWordText;
	// Optional.
	Engine::Ref<Engine::Image> foundWordborderImage;
	// The plate's drop shadow: a darker copy behind it, offset by its anchored position.
	Engine::RectTransform* _Shadow = nullptr;

	bool IsFound = true;

	// The slot template the word list pools.
	static Engine::GameObject* MakeTemplate(Engine::GameObject* parent);

	// Cached parts.
	Engine::HorizontalLayoutGroup* LettersLayoytGroup();
	Engine::RectTransform* Rect() const;
	Engine::CanvasGroup* LettersContainerCG();
	Engine::CanvasGroup* FoundWordContainerCG();
	Engine::Transform* LettersContainer() const;

	// Set-up. A null plate keeps the current sprite; the border always takes the given one.
	using KvButton::Initial;
	void Initial(const std::string& word, bool isFound, int lettersSpacing, float width, float height,
	             std::shared_ptr<const Engine::Sprite> plate, std::shared_ptr<const Engine::Sprite> border);
	// Marks the word found at once; the plate shows after the letters have had time to fly in.
	void SetFound();
	Engine::Vector2 Center() const;

protected:
	void Awake() override;

private:
	Engine::Routine FoundReveal();
	void OnClick();

	Engine::Ref<Engine::HorizontalLayoutGroup> _LettersLayoytGroup;
	Engine::Ref<Engine::CanvasGroup> _LettersContainerCG;
	Engine::Ref<Engine::CanvasGroup> _FoundWordContainerCG;
	Engine::RoutineHandle revealing;
};

} // namespace Gridwell
