#pragma once

#include <memory>

namespace Engine {

class AudioClip;

// Plays one clip, once or looping, now or after a delay. Any number of sources play at once; each
// holds a mixer channel only while it plays. Delays and the silent back end count the frame clock's
// real time (Time::unscaledTime). Main thread only; a source stops when it is destroyed.
class AudioSource {
public:
	AudioSource();
	~AudioSource();
	AudioSource(const AudioSource&) = delete;
	AudioSource& operator=(const AudioSource&) = delete;

	// Settings; the volume applies to a playing sound at once, the loop flag from the next Play.
	void SetClip(std::shared_ptr<AudioClip> value);
	const std::shared_ptr<AudioClip>& clip() const { return audioClip; }
	void SetLoop(bool value);
	bool loop() const { return looping; }
	// 0 to 1.
	void SetVolume(float value);
	float volume() const { return level; }

	// Playing, always from the clip's beginning.
	void Play();
	// Starts after the given seconds; counts as playing while it waits.
	void PlayDelayed(double seconds);
	void Stop();
	bool IsPlaying() const;

private:
	friend class Audio;

	void StartNow();
	void ReleaseChannel();

	std::shared_ptr<AudioClip> audioClip;
	bool looping = false;
	float level = 1;

	bool waiting = false;
	double startAt = 0;
	bool playLoop = false;
	bool silentPlaying = false;
	double silentStart = 0;
	int channel = -1;
};

} // namespace Engine
