/*
 * Passes requests made to a grid cell on to the letter tile it holds. Each method tests the tile
 * reference itself and not isBlank, because a cell can carry a letter and still have no tile when
 * the pool gave none. The queries fall back to false or an empty string.
 */
#include "play/grid/GridCell.h"

#include "platform/scene/GameObject.h"
#include "play/grid/GridLetterTile.h"

namespace Gridwell {

bool GridCell::IsHintDisplayed() const {
	return letterTile && letterTile->IsHintDisplayed();
}

bool GridCell::IsInteractable() const {
	return letterTile && letterTile->IsInteractable();
}

void GridCell::SetIsInteractable(bool value) {
	if (letterTile) {
		letterTile->SetIsInteractable(value);
	}
}

std::string GridCell::TileName() const {
	return letterTile ? letterTile->gameObject()->Name() : std::string();
}

void GridCell::SetTileName(const std::string& name) {
	if (letterTile) {
		letterTile->gameObject()->SetName(name);
	}
}

void GridCell::SetSelected(bool selected, bool justSelected) {
	if (letterTile) {
		letterTile->SetSelected(selected, justSelected);
	}
}

void GridCell::ShowHint(bool animate, Engine::RectTransform* searchToolRect) {
	if (letterTile) {
		letterTile->ShowHint(animate, searchToolRect);
	}
}

void GridCell::HideHint() {
	if (letterTile) {
		letterTile->HideHint();
	}
}

void GridCell::ShakeX() {
	if (letterTile) {
		letterTile->ShakeX();
	}
}

void GridCell::ShakeY() {
	if (letterTile) {
		letterTile->ShakeY();
	}
}

void GridCell::Twist() {
	if (letterTile) {
		letterTile->Twist();
	}
}

// Without a tile, finished is dropped uncalled, so a caller that counts completions must count
// only cells that hold a tile.
void GridCell::Remove(std::function<void(Engine::GameObject*)> finished) {
	if (letterTile) {
		letterTile->Remove(std::move(finished));
	}
}

// As with Remove, finished is not called when the cell has no tile.
void GridCell::Move(Engine::Vector2 position, std::function<void()> finished) {
	if (letterTile) {
		letterTile->Move(position, std::move(finished));
	}
}

void GridCell::SetMask(bool showMask) {
	if (letterTile) {
		letterTile->SetMask(showMask);
	}
}

void GridCell::SetTileParticleRenderLayer(int layer) {
	if (letterTile) {
		letterTile->SetTileParticleRenderLayer(layer);
	}
}

} // namespace Gridwell
