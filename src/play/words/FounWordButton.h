#pragma once

#include "core/themes/KvButton.h"

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

// A found word that opens its dictionary page when tapped, while its container shows and it has a word.
class FounWordButton : public KvButton {
public:
	Engine::GameObject* wordContainer = nullptr;
	Engine::Text* wordText = nullptr;

	static constexpr const char* _LogTag = "FounWordButton";

protected:
	void Start() override;

private:
	void OnClick();
};

// The dictionary button of the quotes view and the level-complete page; its owner adds the click.
class DictionaryButton : public KvButton {};

} // namespace Gridwell
