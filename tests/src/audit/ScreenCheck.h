#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace Engine {
class GameObject;
} // namespace Engine

namespace QuillTest {

class Launch;

// Checks what the composed game shows now, element by element, and gives back one finding per fault:
// {"check", "path", "figure"}. Checks: text fits its rectangle unbroken, interactable buttons are the
// topmost target at their centre, visible elements lie inside the window and the safe area and clear of a
// shown banner, images have a sprite unless marked plain, and text contrasts with the rendered pixels
// behind it. Renders two frames (one with the texts hidden, for the pixels behind them).
nlohmann::json CheckScreen(Launch& launch);

// Whether the object takes a player's tap now: an enabled, interactable button of the engine or the game.
bool Tappable(Engine::GameObject* object);

// The path of an object from the canvas down, for findings.
std::string PathOf(Engine::GameObject* object);

} // namespace QuillTest
