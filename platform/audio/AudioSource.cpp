/*
 * Moves a source between waiting, playing on a mixer channel and silently keeping time. Play and
 * PlayDelayed first stop what runs, then start at once or join Audio's schedule, whose update
 * calls StartNow later. A negative channel from Audio::Play switches the source to timing by the
 * clip's length.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/time/Time.h"

#include <SDL_mixer.h>

#include <algorithm>

namespace Engine {

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() {
	Stop();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> value) {
	audioClip = std::move(value);
}

void AudioSource::SetLoop(bool value) {
	looping = value;
}

void AudioSource::SetVolume(float value) {
	level = std::clamp(value, 0.0f, 1.0f);
	if (Audio::Owns(this, channel)) {
		Mix_Volume(channel, static_cast<int>(level * MIX_MAX_VOLUME + 0.5f));
	}
}

void AudioSource::Play() {
	Stop();
	Audio::Open();
	if (looping && audioClip) {
		// A loop (music) waits the frames its decode takes rather than holding up the main thread.
		audioClip->DecodeInBackground();
		if (!audioClip->DecodeDone()) {
			waiting = true;
			startAt = Time::unscaledTime();
			Audio::Schedule(this);
			return;
		}
	}
	StartNow();
}

void AudioSource::PlayDelayed(double seconds) {
	// Written as a negation so that NaN also starts at once.
	if (!(seconds > 0)) {
		Play();
		return;
	}
	Stop();
	Audio::Open();
	if (looping && audioClip) {
		audioClip->DecodeInBackground();
	}
	waiting = true;
	startAt = Time::unscaledTime() + seconds;
	Audio::Schedule(this);
}

void AudioSource::StartNow() {
	// Read before waiting is cleared. A silent one-second sound due at 2.0 but started by a frame
	// at 2.01 still ends at 3.0.
	double scheduledAt = waiting ? startAt : Time::unscaledTime();
	waiting = false;
	if (!audioClip) {
		return;
	}
	playLoop = looping;
	channel = Audio::Play(this, looping);
	if (channel < 0) {
		// Silent: the sound only keeps its time.
		silentPlaying = true;
		silentStart = scheduledAt;
	}
}

void AudioSource::Stop() {
	if (waiting) {
		// Audio's list holds a bare pointer, which must not outlive this source.
		Audio::Unschedule(this);
		waiting = false;
	}
	silentPlaying = false;
	ReleaseChannel();
}

void AudioSource::ReleaseChannel() {
	if (channel >= 0) {
		Audio::Release(this, channel);
		channel = -1;
	}
}

bool AudioSource::IsPlaying() const {
	if (waiting) {
		return true;
	}
	if (silentPlaying) {
		return playLoop || Time::unscaledTime() < silentStart + audioClip->length();
	}
	// Once another source has taken the channel, what plays there is not this source's sound.
	return Audio::Owns(this, channel) && Mix_Playing(channel) != 0;
}

} // namespace Engine
