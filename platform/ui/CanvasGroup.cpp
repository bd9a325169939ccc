/*
 * Answers each query by walking from an object up its parents and folding in the enabled groups
 * met.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/scene/GameObject.h"

namespace Engine {

namespace {

// The walk ends as soon as visit returns false.
template <class Visit>
void ForGroupsUp(const GameObject* object, Visit visit) {
	for (; object; object = object->Parent()) {
		bool stop = false;
		for (CanvasGroup* group : object->GetComponents<CanvasGroup>()) {
			if (!group->Enabled()) {
				continue;
			}
			if (!visit(*group)) {
				return;
			}
			// Only noted here, so the remaining groups on the same object still count before the
			// walk stops.
			stop = stop || group->ignoreParentGroups;
		}
		if (stop) {
			return;
		}
	}
}

} // namespace

float CanvasGroup::AlphaOf(const GameObject* object) {
	float alpha = 1;
	ForGroupsUp(object, [&alpha](const CanvasGroup& group) {
		alpha *= group.alpha;
		return true;
	});
	return alpha;
}

bool CanvasGroup::InteractableOf(const GameObject* object) {
	bool result = true;
	ForGroupsUp(object, [&result](const CanvasGroup& group) {
		// Plain assignment is enough: the walk continues only while the flag is true, so the first
		// false is the final answer.
		result = group.interactable;
		return result;
	});
	return result;
}

bool CanvasGroup::BlocksRaycastsOf(const GameObject* object) {
	bool result = true;
	ForGroupsUp(object, [&result](const CanvasGroup& group) {
		result = group.blocksRaycasts;
		return result;
	});
	return result;
}

} // namespace Engine
