/*
 * Looks for the object's canvas group and adds one when there is none, so repeated calls add no
 * second.
 */
#include "core/pages/GroupOf.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace Gridwell {

Engine::CanvasGroup* GroupOf(Engine::GameObject* object) {
	if (!object)
		return nullptr;
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	return group ? group : object->AddComponent<Engine::CanvasGroup>();
}

} // namespace Gridwell
