#include "core/framework/BaseBehaviour.h"

#include "core/framework/InvokeOnMainThread.h"
#include "platform/scene/GameObject.h"

namespace Pelkan {

Engine::RoutineHandle BaseBehaviour::StartCoroutine(Engine::Routine routine) {
	return StartCoroutine(std::move(routine), false);
}

Engine::RoutineHandle BaseBehaviour::StartCoroutine(Engine::Routine routine, bool runOnGlobal) {
	// The whole hierarchy counts: an object switched off through a parent cannot host a routine either,
	// and the routine would be lost.
	if (!runOnGlobal && gameObject() && gameObject()->ActiveInHierarchy()) {
		return Component::StartCoroutine(std::move(routine));
	}
	InvokeOnMainThread* host = InvokeOnMainThread::Instance();
	if (!host) {
		return {};
	}
	return host->StartCoroutine(std::move(routine));
}

} // namespace Pelkan
