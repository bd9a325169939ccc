#pragma once

#include "core/pages/Popup.h"

#include <functional>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

class KvButton;

// Sends the player from the quotes map back to normal play: a message with a heading and an icon, and a
// play button that closes it, runs the caller's action and opens "Game" on the next normal level. Its
// input is [action, message, every quote level completed]. Main thread only.
class BackToCrushGameTipPopup : public Pelkan::Popup {
public:
	// Scene references.
	Engine::GameObject* playButton = nullptr;
	Engine::Text* describeText = nullptr;
	Engine::Text* headText = nullptr;
	Engine::GameObject* normalIcon = nullptr;
	Engine::GameObject* completeAllLevelsIcon = nullptr;

	std::function<void()> _CallBack;

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();

	std::string Id() const override { return "BackToCrushGameTipPopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;

private:
	void OnPlayClick();
};

} // namespace Gridwell
