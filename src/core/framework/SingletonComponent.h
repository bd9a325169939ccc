#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/base/Console.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeName.h"

namespace Pelkan {

// The base of the services that live as components in the scene; T is the class itself. Instance is
// the component that registered itself in Awake or, while none is present, the first active one found
// in the scene. A subclass that overrides Awake calls SingletonComponent<T>::Awake() to register, or is
// left to the lookup. A destroyed instance reads as absent, so the next Instance looks again.
// Main thread only.
template <class T>
class SingletonComponent : public BaseBehaviour {
public:
	// Null, after a warning, when the scene has no such component.
	static T* Instance() {
		if (!instance) {
			Engine::Scene* scene = Engine::Scene::Active();
			instance = scene ? scene->FindObjectOfType<T>() : nullptr;
		}
		if (!instance) {
			Engine::Console::Warning(
			    Engine::Format::Fill("[SingletonComponent] Returning null instance for component of type {0}.",
			                         Engine::TypeNameOf(typeid(T))));
		}
		return instance.Get();
	}

	static bool Exists() { return bool(instance); }

protected:
	void Awake() override { SetInstance(); }

	// Registers the T on this object; refused with a warning while another one is registered.
	bool SetInstance() {
		T* own = gameObject() ? gameObject()->template GetComponent<T>() : nullptr;
		if (instance && instance.Get() != own) {
			Engine::Console::Warning("[SingletonComponent] Instance already set for type " +
			                         Engine::TypeNameOf(typeid(T), true));
			return false;
		}
		instance = own;
		return true;
	}

private:
	static inline Engine::Ref<T> instance;
};

} // namespace Pelkan
