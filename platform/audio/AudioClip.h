#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace Engine {

// A decoded sound (OGG or WAV), shared by every source that plays it. With the silent back end no
// samples are kept, only the length, so sounds still end when they would have.
class AudioClip {
public:
	~AudioClip();
	AudioClip(const AudioClip&) = delete;
	AudioClip& operator=(const AudioClip&) = delete;

	// Null, with a log line, when the file is missing or not a sound.
	static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);

	// The file name without its extension.
	const std::string& name() const { return clipName; }
	// Seconds.
	double length() const { return seconds; }
	Mix_Chunk* Chunk() const { return chunk; }

private:
	AudioClip(std::string name, double seconds, Mix_Chunk* chunk);

	std::string clipName;
	double seconds;
	Mix_Chunk* chunk;
};

} // namespace Engine
