/*
 * Plays the sound named by soundId through SoundManager, when one exists.
 */
#include "core/ButtonSound.h"

#include "core/SoundManager.h"

namespace Pelkan {

void ButtonSound::Awake() {}

void ButtonSound::PlaySound() {
	if (SoundManager::Exists()) {
		SoundManager::Instance()->Play(soundId);
	}
}

} // namespace Pelkan
