#pragma once

#include "core/pages/UIComponentBase.h"
#include "platform/render/Color.h"

#include <string>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Gridwell {

// One letter on the letter wheel: its text, and an indicator behind it while it is selected.
class LetterUI : public Pelkan::UIComponentBase {
public:
	// A letter object with its indicator and canvas group, under parent; its LetterUI.
	static Engine::GameObject* Create(Engine::GameObject* parent);

	void Initial(char16_t letter, int fontSize, float scale, Engine::Color textColour, Engine::Color indicatorColour);
	void SetSelected(Engine::Color textColour);
	void SetUnselected(Engine::Color textColour);
	const std::string& Content() const;
	bool IsSelected() const;

	Engine::Text* letterText = nullptr;
	Engine::Image* selectedIndicator = nullptr;
};

} // namespace Gridwell
