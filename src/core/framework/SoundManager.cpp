/*
 * Plays sounds by id from a table filled by Initial, with separate on/off switches for music and
 * effects that are read through callbacks at each Play. Every playback gets its own audio source
 * and scene object, kept in one of two lists depending on whether it loops. Play sweeps out
 * finished entries, while the Stop overloads end matching ones early through StopWhere. Initial
 * must run first: until then the table is empty and both switches read as off.
 */
#include "core/framework/SoundManager.h"

#include "core/framework/Log.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"

#include <algorithm>

namespace Pelkan {

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() = default;

void SoundManager::Initial(const std::vector<SoundInfo>& soundList, std::function<bool()> isMusicOn,
                           std::function<bool()> isSoundOn) {
	// The switches are stored before the loop because Play consults them for the sounds that start
	// at once.
	_IsMusicOn = std::move(isMusicOn);
	_IsSoundOn = std::move(isSoundOn);
	Log::Info(_LogTag, Engine::Format::Fill("初始化音频资源,总数:{0}", soundList.size()));
	for (const SoundInfo& info : soundList) {
		// A repeated id overwrites the earlier row.
		_SoundInfos[info.id] = info;
		if (info.playAndLoopOnStart) {
			Play(info.id, true, 0);
		}
	}
}

bool SoundManager::IsMusicOn() const {
	return _IsMusicOn && _IsMusicOn();
}

bool SoundManager::IsSoundOn() const {
	return _IsSoundOn && _IsSoundOn();
}

void SoundManager::Play(const std::string& id) {
	Play(id, false, 0);
}

void SoundManager::Play(const std::string& id, bool loop, float delay) {
	bool musicOn = IsMusicOn();
	bool soundOn = IsSoundOn();
	if (!musicOn && !soundOn) {
		return;
	}
	auto row = _SoundInfos.find(id);
	if (row == _SoundInfos.end()) {
		Log::Error(_LogTag, "There is no Sound Info with the given id: " + id);
		return;
	}
	const SoundInfo& info = row->second;
	// The first test stops only when both switches are off. With music off and effects on, a Music
	// id gets past it and is refused here.
	if ((info.type == SoundType::Music && !musicOn) || (info.type == SoundType::SoundEffect && !soundOn)) {
		return;
	}
	// A second copy of a loop would play on top of the first (two music tracks at once).
	if (loop && IsLoopPlaying(id)) {
		CleanUp();
		return;
	}
	PlayingSound playing;
	// The entry holds its own copy of the row, which later stops and volume changes match against.
	playing.soundInfo = info;
	playing.object = Engine::GameObject::Create("sound_" + id, gameObject());
	playing.audioSource = std::make_unique<Engine::AudioSource>();
	playing.audioSource->SetClip(info.audioClip);
	playing.audioSource->SetLoop(loop);
	playing.audioSource->SetVolume(info.clipVolume);
	if (delay > 0) {
		playing.audioSource->PlayDelayed(delay);
	} else {
		playing.audioSource->Play();
	}
	(loop ? loopingAudioSources : playingAudioSources).push_back(std::move(playing));
	CleanUp();
}

bool SoundManager::IsLoopPlaying(const std::string& id) const {
	return std::any_of(loopingAudioSources.begin(), loopingAudioSources.end(), [&](const PlayingSound& sound) {
		return sound.soundInfo.id == id && sound.audioSource && sound.audioSource->IsPlaying();
	});
}

// Drops entries whose source is no longer playing, along with their scene objects. Update does not
// call it, so a finished one-shot keeps its object until a later sweep.
void SoundManager::CleanUp() {
	for (auto* list : {&playingAudioSources, &loopingAudioSources}) {
		std::erase_if(*list, [](PlayingSound& sound) {
			if (sound.audioSource && sound.audioSource->IsPlaying()) {
				return false;
			}
			if (Engine::GameObject* object = sound.object.Get()) {
				Engine::GameObject::Destroy(object);
			}
			return true;
		});
	}
}

// The source belongs to the list entry and not to the scene object, so it is stopped and the
// object destroyed separately before the entry goes.
template <class Match>
void SoundManager::StopWhere(Match match) {
	for (auto* list : {&playingAudioSources, &loopingAudioSources}) {
		std::erase_if(*list, [&](PlayingSound& sound) {
			if (!match(sound.soundInfo)) {
				return false;
			}
			if (sound.audioSource) {
				sound.audioSource->Stop();
			}
			if (Engine::GameObject* object = sound.object.Get()) {
				Engine::GameObject::Destroy(object);
			}
			return true;
		});
	}
}

void SoundManager::Stop(const std::string& id) {
	StopWhere([&](const SoundInfo& info) { return info.id == id; });
}

void SoundManager::Stop(SoundType type) {
	StopWhere([&](const SoundInfo& info) { return info.type == type; });
}

// Turning a type off stops all its sounds, loops and one-shots alike. Turning it on restarts only
// the sounds marked playAndLoopOnStart, and Play asks the switch callbacks again, so the caller's
// setting must already read as on.
void SoundManager::SetSoundTypeOnOff(SoundType type, bool on) {
	if (!on) {
		Stop(type);
		return;
	}
	// Copied: Play may not change the table, but a caller's callback might.
	std::vector<std::string> ids;
	for (const auto& [id, info] : _SoundInfos) {
		if (info.type == type && info.playAndLoopOnStart) {
			ids.push_back(id);
		}
	}
	for (const std::string& id : ids) {
		Play(id, true, 0);
	}
}

// Affects only loops playing now; the next Play of the id starts again from its clipVolume.
void SoundManager::SetMusicVolum(const std::string& id, float volume) {
	for (PlayingSound& sound : loopingAudioSources) {
		if (sound.soundInfo.id == id && sound.audioSource && sound.audioSource->IsPlaying()) {
			sound.audioSource->SetVolume(volume);
		}
	}
}

void SoundManager::Update() {
	Engine::Audio::Update();
}

} // namespace Pelkan
