#pragma once

#include "core/framework/SingletonComponent.h"
#include "platform/scene/Ref.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class AudioClip;
class AudioSource;
class GameObject;
} // namespace Engine

namespace Pelkan {

enum class SoundType { SoundEffect = 0, Music = 1 };

// One row of the sound table.
struct SoundInfo {
	std::string id;
	std::shared_ptr<Engine::AudioClip> audioClip;
	SoundType type = SoundType::SoundEffect;
	bool playAndLoopOnStart = false;
	float clipVolume = 1;
};

// Every sound of the game: a table of sounds by id, the music and effect switches, play and stop. Each
// played sound gets its own source on a child object "sound_" + id, destroyed when it has ended (noticed
// at the next Play) or is stopped. The sound list and the two switches are handed to Initial at start-up.
// A looping sound that still plays is not started a second time. Main thread only.
class SoundManager : public SingletonComponent<SoundManager> {
public:
	struct PlayingSound {
		SoundInfo soundInfo;
		std::unique_ptr<Engine::AudioSource> audioSource;
		Engine::Ref<Engine::GameObject> object;
	};

	SoundManager();
	~SoundManager() override;

	// Set-up.
	void Initial(const std::vector<SoundInfo>& soundList, std::function<bool()> isMusicOn,
	             std::function<bool()> isSoundOn);
	bool IsMusicOn() const;
	bool IsSoundOn() const;

	// Playing; delay in seconds of real time.
	void Play(const std::string& id);
	void Play(const std::string& id, bool loop, float delay);
	void Stop(const std::string& id);
	void Stop(SoundType type);
	// Called after the profile's switch for that kind changed.
	void SetSoundTypeOnOff(SoundType type, bool on);
	// The volume of a playing looping sound.
	void SetMusicVolum(const std::string& id, float volume);

	std::map<std::string, SoundInfo> _SoundInfos;
	std::vector<PlayingSound> playingAudioSources;
	std::vector<PlayingSound> loopingAudioSources;
	std::function<bool()> _IsMusicOn;
	std::function<bool()> _IsSoundOn;

	static constexpr const char* _LogTag = "SoundManager";

protected:
	// Starts delayed sounds whose time has come.
	void Update() override;

private:
	bool IsLoopPlaying(const std::string& id) const;
	void CleanUp();
	template <class Match>
	void StopWhere(Match match);
};

} // namespace Pelkan
