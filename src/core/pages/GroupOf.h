#pragma once

namespace Engine {
class CanvasGroup;
class GameObject;
} // namespace Engine

namespace Gridwell {

// The canvas group that fades an object and its children, added on first use; none for no object.
// Main thread only.
Engine::CanvasGroup* GroupOf(Engine::GameObject* object);

} // namespace Gridwell
