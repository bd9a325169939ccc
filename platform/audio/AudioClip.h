#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace Engine {

// A sound (OGG or WAV), shared by every source that plays it. An OGG clip keeps its file's bytes
// and decodes them when it first plays: decoded, the game's sounds would hold more than ten times
// their files' size from start-up on. With the silent back end no samples are kept, only the
// length, so sounds still end when they would have. Main thread.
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
	// The samples, decoded on first use (or waited for, when a decode runs); null with the silent back
	// end or when they cannot be decoded.
	Mix_Chunk* Chunk() const;
	// Whether the samples are decoded (and held) now.
	bool HasSamples() const { return chunk != nullptr; }
	// Starts decoding on a worker thread when the samples are still to be decoded: seconds of music
	// take a frame or more, which a looping sound can wait for without the main thread stalling.
	void DecodeInBackground() const;
	// Whether Chunk returns without waiting for a decode on a worker.
	bool DecodeDone() const;

private:
	struct Decoded {
		Mix_Chunk* chunk = nullptr;
		std::string error;
	};
	// The open device's samples: what a decoded clip is converted to.
	struct OutputFormat {
		int frequency = 44100;
		uint16_t format = 0x8010; // signed 16-bit, little-endian
		int channels = 2;
	};

	AudioClip(std::string name, double seconds, Mix_Chunk* chunk, std::string encoded = {});
	// Any thread: takes no lock the mixer or its playing thread hold.
	static Decoded Decode(const std::string& bytes, OutputFormat output);
	static OutputFormat DeviceFormat();
	Mix_Chunk* Keep(Decoded decoded) const;

	std::string clipName;
	double seconds;
	mutable Mix_Chunk* chunk;
	// The file's bytes until they are decoded.
	mutable std::string encoded;
	mutable std::future<Decoded> decoding;
};

} // namespace Engine
