#pragma once

#include "platform/scene/Component.h"

namespace Engine {

class GameObject;

// Fades and gates a whole subtree of the UI: its alpha multiplies the alpha of everything drawn below it,
// and the two flags decide whether the subtree takes input and stops pointer rays. Groups above count
// too, unless ignoreParentGroups is set. Read every frame, so a change shows in the next frame.
class CanvasGroup : public Component {
public:
	float alpha = 1;
	bool interactable = true;
	bool blocksRaycasts = true;
	bool ignoreParentGroups = false;

	// The product of the alphas of the enabled groups from the object up (stopping at one that ignores
	// its parents).
	static float AlphaOf(const GameObject* object);
	// False when a group on the way up is not interactable / does not block raycasts.
	static bool InteractableOf(const GameObject* object);
	static bool BlocksRaycastsOf(const GameObject* object);
};

} // namespace Engine
