#pragma once

#include "platform/scene/Component.h"

#include <string>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Gridwell {

// One letter slot of the secret-word popups: the letter over a plain or a found background.
class SecretCharacterItem : public Engine::Component {
public:
	// A slot object with its texts and backgrounds, under parent; its SecretCharacterItem.
	static Engine::GameObject* Create(Engine::GameObject* parent);

	void Initial(char16_t character, bool isFound);
	const std::string& CharacterText() const;
	bool IsFound() const;

	Engine::Text* characterText = nullptr;
	Engine::Image* defaultBackgroundImage = nullptr;
	Engine::Image* foundBackgroundImage = nullptr;
};

} // namespace Gridwell
