#pragma once

#include "core/pages/Popup.h"

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Pelkan {

// A generic popup with a message and one button that closes it as cancelled. Opened with the input
// [message, button caption]; a missing element keeps the text shown before. Builds its own view at
// registration when none was given.
class MessagePopup : public Popup {
public:
	std::string Id() const override { return "MessagePopup"; }

	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

	Engine::Text* messageText = nullptr;
	Engine::GameObject* button = nullptr;

private:
	void BuildView();
};

} // namespace Pelkan
