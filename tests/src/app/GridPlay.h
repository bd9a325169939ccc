#pragma once

#include "Launch.h"
#include "data/levels/LevelSaveData.h"
#include "play/grid/GridHandler.h"

#include <vector>

namespace QuillTest {

using Gridwell::CellPos;

// The cells of a selectable word in letter order.
std::vector<CellPos> CellsOf(const Gridwell::SelectableWord& word);

// Presses the first cell, drags through the others and lets go, a few frames per cell, as a finger swipes.
void Swipe(Launch& launch, Gridwell::GridHandler& grid, const std::vector<CellPos>& cells);

} // namespace QuillTest
