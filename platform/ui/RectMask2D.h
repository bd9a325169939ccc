#pragma once

#include "platform/render/Renderer.h"
#include "platform/scene/Component.h"

namespace Engine {

// Clips what its object's descendants draw, and the pointer rays that reach them, to its rectangle
// (its screen bounds when rotated).
class RectMask2D : public Component {
public:
	// Screen pixels, origin bottom left.
	RectF ScreenRect() const;
};

} // namespace Engine
