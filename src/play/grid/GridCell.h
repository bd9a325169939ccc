#pragma once

#include "platform/scene/Ref.h"
#include "platform/scene/Vector.h"

#include <functional>
#include <string>

namespace Engine {
class GameObject;
class RectTransform;
} // namespace Engine

namespace Gridwell {

class GridLetterTile;

enum class SelectState { None = 0, Selecting = 1 };

// One position of the letter grid. Blank exactly when it holds no tile and its letter is 0. Everything
// below forwards to the tile and does nothing (or answers false or none) on a blank cell.
struct GridCell {
	int row = 0;
	int col = 0;
	char16_t letter = 0;
	bool isBlank = true;
	Engine::Ref<GridLetterTile> letterTile;

	bool IsHintDisplayed() const;
	bool IsInteractable() const;
	void SetIsInteractable(bool value);
	std::string TileName() const;
	void SetTileName(const std::string& name);
	void SetSelected(bool selected, bool justSelected);
	void ShowHint(bool animate, Engine::RectTransform* searchToolRect);
	void HideHint();
	void ShakeX();
	void ShakeY();
	void Twist();
	void Remove(std::function<void(Engine::GameObject*)> finished);
	void Move(Engine::Vector2 position, std::function<void()> finished);
	void SetMask(bool showMask);
	void SetTileParticleRenderLayer(int layer);
};

} // namespace Gridwell
