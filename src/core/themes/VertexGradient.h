#pragma once

#include "platform/render/Color.h"
#include "platform/ui/VertexHelper.h"

#include <vector>

namespace Pelkan {

// Colours vertices along one axis, from `low` at the lowest to `high` at the highest, with `scale` added
// to the position along the axis before it is clamped to 0..1. Channels are rounded to 8 bits, as vertex
// colours are stored. Does nothing to an empty list.
void PaintGradient(std::vector<Engine::UIVertex>& vertices, Engine::Color low, Engine::Color high, float scale,
                   bool vertical);

} // namespace Pelkan
