#pragma once

namespace Engine {

class AudioSource;

// The audio device. It opens on first use through SDL2_mixer; when no device can be opened (no sound
// card, SDL_AUDIODRIVER naming a driver that is missing) it logs once and goes silent: sources then only
// keep time, so the game behaves the same without sound. Main thread only.
class Audio {
public:
	// Opens the device if needed; returns whether a real device plays.
	static bool Open();
	static void Close();
	static bool IsOpen();
	static bool IsSilent();

	// Starts the delayed sources whose time has come; call once a frame (calling it more is harmless).
	static void Update();

private:
	friend class AudioSource;

	static void Schedule(AudioSource* source);
	static void Unschedule(AudioSource* source);
	// A free mixer channel, adding channels when all are busy; -1 when silent.
	static int Play(AudioSource* source, bool loop);
	static void Release(AudioSource* source, int channel);
	static bool Owns(const AudioSource* source, int channel);
};

} // namespace Engine
