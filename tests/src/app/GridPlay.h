#pragma once

#include "Launch.h"
#include "data/levels/LevelSaveData.h"
#include "play/sources/ActiveLevel.h"
#include "play/grid/GridHandler.h"

#include <vector>

namespace QuillTest {

using Gridwell::CellPos;

// The cells of a selectable word in letter order.
std::vector<CellPos> CellsOf(const Gridwell::SelectableWord& word);

// Presses the first cell, drags through the others and lets go, a few frames per cell, as a finger swipes.
void Swipe(Launch& launch, Gridwell::GridHandler& grid, const std::vector<CellPos>& cells);

// Swipes the level's words one after another, letting each settle, until it is complete (20 tries at the
// most); a board left with no whole word is given time to shuffle itself.
void SwipeToTheEnd(Launch& launch, Gridwell::GridHandler& grid, Gridwell::ActiveLevel& level);

} // namespace QuillTest
