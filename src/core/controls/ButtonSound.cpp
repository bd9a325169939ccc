#include "core/controls/ButtonSound.h"

#include "core/framework/SoundManager.h"
#include "platform/base/Delegate.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"

namespace Pelkan {

void ButtonSound::Awake() {
	button = gameObject()->GetComponent<Engine::Button>();
	if (Engine::Button* target = button.Get()) {
		target->onClick.Add(Engine::MakeDelegate(this, &ButtonSound::PlaySound));
	}
}

// The button may outlive this component; it must not call it afterwards.
void ButtonSound::OnDestroy() {
	if (Engine::Button* target = button.Get()) {
		target->onClick.Remove(Engine::MakeDelegate(this, &ButtonSound::PlaySound));
	}
}

void ButtonSound::PlaySound() {
	if (SoundManager::Exists()) {
		SoundManager::Instance()->Play(soundId);
	}
}

} // namespace Pelkan
