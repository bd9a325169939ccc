#pragma once

#include "platform/scene/Component.h"

namespace Pelkan {

// The base component of the framework and the game. Its one addition: a routine asked for while the
// object is inactive, or with runOnGlobal, runs on the dispatcher's object instead (InvokeOnMainThread),
// which stays active; such a routine outlives this component and cannot be stopped through it.
class BaseBehaviour : public Engine::Component {
public:
	Engine::RoutineHandle StartCoroutine(Engine::Routine routine);
	Engine::RoutineHandle StartCoroutine(Engine::Routine routine, bool runOnGlobal);
};

} // namespace Pelkan
