#pragma once

#include "platform/base/LogStream.h"
#include "platform/scene/Component.h"

#include <exception>
#include <string>

namespace Engine::SceneDetail {

// Runs one lifecycle hook; a hook that throws is logged and the frame goes on with the next component,
// so one faulty behaviour cannot stop the game loop.
template <class F>
void CallHook(Component* component, const char* hook, F&& call) {
	try {
		call();
	} catch (const std::exception& error) {
		LogStream::ReportException(std::string(hook) + " of " + component->TypeName() + " threw: " + error.what(),
		                           error.what(), "at " + component->TypeName() + "." + hook + "\n");
	} catch (...) {
		LogStream::ReportException(std::string(hook) + " of " + component->TypeName() + " threw an unknown exception.",
		                           "unknown exception", "at " + component->TypeName() + "." + hook + "\n");
	}
}

} // namespace Engine::SceneDetail
