/*
 * Holds one shared device state: whether the mixer is open or silent, the sources waiting to
 * start, and who last started on each mixer channel. Waiting sources stay scheduled until the
 * frame update finds them due and calls their StartNow, which comes back to Play for a channel. A
 * finished sound's channel goes to another source, so a remembered channel number counts only
 * while Owns confirms it.
 */
#include "platform/audio/Audio.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Console.h"
#include "platform/time/Time.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Engine {

namespace {

constexpr int FIRST_CHANNELS = 16;

struct Device {
	bool opened = false;
	bool silent = false;
	std::vector<AudioSource*> scheduled;
	// Which source last started on each mixer channel.
	std::vector<AudioSource*> owners;
};

Device& State() {
	static Device device;
	return device;
}

int ToMixerVolume(float volume) {
	// Adding 0.5 rounds to the nearest step where the cast alone would cut off: 0.7 * 128 = 89.6
	// becomes 90.
	return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f);
}

} // namespace

bool Audio::Open() {
	Device& device = State();
	if (device.opened) {
		return !device.silent;
	}
	// Set before the attempt, so a failure is remembered too: later calls neither retry nor warn
	// again until Close.
	device.opened = true;
	bool subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
	if (subsystem) {
		Mix_Init(MIX_INIT_OGG);
	}
	if (!subsystem || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
		Console::Warning(std::string("Audio: no audio device (") + SDL_GetError() + "); sounds play silently.");
		if (subsystem) {
			Mix_Quit();
			SDL_QuitSubSystem(SDL_INIT_AUDIO);
		}
		device.silent = true;
		return false;
	}
	device.silent = false;
	device.owners.assign(static_cast<size_t>(Mix_AllocateChannels(FIRST_CHANNELS)), nullptr);
	return true;
}

void Audio::Close() {
	Device& device = State();
	if (!device.opened) {
		return;
	}
	if (!device.silent) {
		Mix_HaltChannel(-1);
		Mix_CloseAudio();
		Mix_Quit();
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
	}
	// With no owners left, Owns is false for sources that still remember a channel, and their
	// Release does nothing.
	device.owners.clear();
	device.opened = false;
	device.silent = false;
}

bool Audio::IsOpen() {
	return State().opened;
}

bool Audio::IsSilent() {
	return State().opened && State().silent;
}

void Audio::Update() {
	Device& device = State();
	if (device.scheduled.empty()) {
		return;
	}
	double now = Time::unscaledTime();
	// Collected first, because Unschedule erases from the list being walked.
	std::vector<AudioSource*> due;
	for (AudioSource* source : device.scheduled) {
		// A source whose clip still decodes on a worker starts at a later frame.
		if (source->startAt <= now && (!source->clip() || source->clip()->DecodeDone())) {
			due.push_back(source);
		}
	}
	for (AudioSource* source : due) {
		Unschedule(source);
		source->StartNow();
	}
}

void Audio::Schedule(AudioSource* source) {
	State().scheduled.push_back(source);
}

void Audio::Unschedule(AudioSource* source) {
	std::erase(State().scheduled, source);
}

int Audio::Play(AudioSource* source, bool loop) {
	Device& device = State();
	if (!device.opened || device.silent || !source->clip() || !source->clip()->Chunk()) {
		return -1;
	}
	// A channel that plays nothing is free, whoever started on it last.
	int channel = -1;
	for (size_t i = 0; i < device.owners.size(); ++i) {
		if (!Mix_Playing(static_cast<int>(i))) {
			channel = static_cast<int>(i);
			break;
		}
	}
	if (channel < 0) {
		channel = static_cast<int>(device.owners.size());
		// With all 16 first channels busy, the sound takes channel 16, and the mixer is asked for
		// 32.
		device.owners.resize(static_cast<size_t>(Mix_AllocateChannels(channel * 2)), nullptr);
	}
	// A channel keeps the volume of its last sound, so it is set before each start.
	Mix_Volume(channel, ToMixerVolume(source->volume()));
	if (Mix_PlayChannel(channel, source->clip()->Chunk(), loop ? -1 : 0) < 0) {
		Console::Warning("Audio: cannot play \"" + source->clip()->name() + "\" (" + Mix_GetError() + ").");
		return -1;
	}
	device.owners[static_cast<size_t>(channel)] = source;
	return channel;
}

void Audio::Release(AudioSource* source, int channel) {
	// Without this check, a source whose sound has ended could halt another's sound on the reused
	// channel.
	if (!Owns(source, channel)) {
		return;
	}
	Mix_HaltChannel(channel);
	State().owners[static_cast<size_t>(channel)] = nullptr;
}

bool Audio::Owns(const AudioSource* source, int channel) {
	Device& device = State();
	return channel >= 0 && static_cast<size_t>(channel) < device.owners.size() &&
	       device.owners[static_cast<size_t>(channel)] == source;
}

} // namespace Engine
