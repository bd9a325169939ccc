#pragma once

#include <functional>
#include <string>

namespace Engine {
class GameObject;
}

namespace Gridwell {

// The input of the popup "GuidPopup": which introduction to show and the control it highlights.
struct GuidParameters {
	std::string GuidId;
	// Run when the highlighted control is tapped.
	std::function<void()> ClickAction;
	Engine::GameObject* CloneObj = nullptr;
	// Run after the popup has closed.
	std::function<void()> AfterHideAction;
};

} // namespace Gridwell
