#include "platform/audio/AudioClip.h"

#include "platform/audio/Audio.h"
#include "platform/base/Console.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <vorbis/vorbisfile.h>

namespace Engine {

namespace {

double ChunkSeconds(const Mix_Chunk* chunk) {
	int frequency = 0;
	int channels = 0;
	Uint16 format = 0;
	if (!chunk || !Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) {
		return 0;
	}
	double bytesPerFrame = static_cast<double>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
	return chunk->alen / bytesPerFrame / frequency;
}

uint64_t ReadLittle(const unsigned char* bytes, int count) {
	uint64_t value = 0;
	for (int i = count - 1; i >= 0; --i) {
		value = (value << 8) | bytes[i];
	}
	return value;
}

// Length of an Ogg Vorbis file from its headers: the last page's sample position over the sample rate.
std::optional<double> OggSeconds(std::basic_string_view<unsigned char> bytes) {
	static const unsigned char ID[] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
	auto id = std::search(bytes.begin(), bytes.end(), std::begin(ID), std::end(ID));
	if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0 || id == bytes.end() || bytes.end() - id < 16) {
		return std::nullopt;
	}
	uint64_t rate = ReadLittle(&*id + 12, 4);
	for (size_t at = bytes.size() >= 14 ? bytes.size() - 14 : 0; at > 0; --at) {
		if (std::memcmp(&bytes[at], "OggS", 4) == 0) {
			uint64_t samples = ReadLittle(&bytes[at + 6], 8);
			if (rate == 0) {
				return std::nullopt;
			}
			return static_cast<double>(samples) / static_cast<double>(rate);
		}
	}
	return std::nullopt;
}

// Length of a file without the device: WAV through SDL, OGG from its headers.
std::optional<double> SilentSeconds(const std::filesystem::path& file) {
	std::ifstream in(file, std::ios::binary);
	if (!in) {
		return std::nullopt;
	}
	std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	if (auto ogg = OggSeconds({bytes.data(), bytes.size()})) {
		return ogg;
	}
	SDL_AudioSpec spec;
	Uint8* samples = nullptr;
	Uint32 length = 0;
	SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
	if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length)) {
		return std::nullopt;
	}
	SDL_FreeWAV(samples);
	double bytesPerFrame = static_cast<double>(SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
	return spec.freq > 0 && bytesPerFrame > 0 ? length / bytesPerFrame / spec.freq : 0.0;
}

// Reads an Ogg Vorbis file out of memory for vorbisfile.
struct MemoryFile {
	const std::string* bytes;
	size_t at = 0;
};

size_t ReadMemory(void* into, size_t size, size_t count, void* source) {
	auto* file = static_cast<MemoryFile*>(source);
	const size_t wanted = size * count;
	const size_t given = std::min(wanted, file->bytes->size() - file->at);
	std::memcpy(into, file->bytes->data() + file->at, given);
	file->at += given;
	return size == 0 ? 0 : given / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
	auto* file = static_cast<MemoryFile*>(source);
	const auto size = static_cast<ogg_int64_t>(file->bytes->size());
	const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(file->at) : size;
	if (base + offset < 0 || base + offset > size) {
		return -1;
	}
	file->at = static_cast<size_t>(base + offset);
	return 0;
}

long TellMemory(void* source) {
	return static_cast<long>(static_cast<MemoryFile*>(source)->at);
}

// 16-bit signed samples of the whole file, interleaved; empty with an error text when it does not decode.
std::vector<char> DecodeVorbis(const std::string& bytes, int& channels, int& rate, std::string& error) {
	MemoryFile file{&bytes};
	OggVorbis_File vorbis;
	const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
	if (ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks) != 0) {
		error = "not an Ogg Vorbis stream";
		return {};
	}
	const vorbis_info* info = ov_info(&vorbis, -1);
	channels = info ? info->channels : 0;
	rate = info ? static_cast<int>(info->rate) : 0;
	std::vector<char> samples;
	char block[16384];
	int section = 0;
	for (;;) {
		const long got = ov_read(&vorbis, block, sizeof block, 0, 2, 1, &section);
		if (got == 0) {
			break;
		}
		if (got < 0) {
			// A damaged page: vorbisfile skips it and goes on.
			if (got == OV_HOLE) {
				continue;
			}
			error = "damaged audio data";
			samples.clear();
			break;
		}
		samples.insert(samples.end(), block, block + got);
	}
	ov_clear(&vorbis);
	if (samples.empty() && error.empty()) {
		error = "no samples";
	}
	if (channels <= 0 || rate <= 0) {
		error = "no channels or no sample rate";
		samples.clear();
	}
	return samples;
}

} // namespace

AudioClip::AudioClip(std::string name, double seconds, Mix_Chunk* chunk, std::string encoded)
    : clipName(std::move(name)), seconds(seconds), chunk(chunk), encoded(std::move(encoded)) {}

// Decoded and converted to the device's format without SDL_mixer, whose own loader holds the audio
// lock for the whole decode: the mixing thread and every sound call would wait for it.
AudioClip::Decoded AudioClip::Decode(const std::string& bytes, OutputFormat output) {
	Decoded decoded;
	int channels = 0;
	int rate = 0;
	std::vector<char> samples = DecodeVorbis(bytes, channels, rate, decoded.error);
	if (samples.empty()) {
		return decoded;
	}
	SDL_AudioCVT convert;
	if (SDL_BuildAudioCVT(&convert, AUDIO_S16LSB, static_cast<Uint8>(channels), rate, output.format,
	                      static_cast<Uint8>(output.channels), output.frequency) < 0) {
		decoded.error = SDL_GetError();
		return decoded;
	}
	convert.len = static_cast<int>(samples.size());
	auto* buffer = static_cast<Uint8*>(SDL_malloc(samples.size() * static_cast<size_t>(convert.len_mult)));
	auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
	if (!buffer || !chunk) {
		SDL_free(buffer);
		SDL_free(chunk);
		decoded.error = "out of memory";
		return decoded;
	}
	std::memcpy(buffer, samples.data(), samples.size());
	convert.buf = buffer;
	if (convert.needed && SDL_ConvertAudio(&convert) != 0) {
		SDL_free(buffer);
		SDL_free(chunk);
		decoded.error = SDL_GetError();
		return decoded;
	}
	// Allocated: Mix_FreeChunk frees the samples with the chunk.
	chunk->allocated = 1;
	chunk->abuf = buffer;
	chunk->alen = static_cast<Uint32>(convert.needed ? convert.len_cvt : convert.len);
	chunk->volume = MIX_MAX_VOLUME;
	decoded.chunk = chunk;
	return decoded;
}

AudioClip::OutputFormat AudioClip::DeviceFormat() {
	OutputFormat output;
	Uint16 format = output.format;
	Mix_QuerySpec(&output.frequency, &format, &output.channels);
	output.format = format;
	return output;
}

Mix_Chunk* AudioClip::Keep(Decoded decoded) const {
	chunk = decoded.chunk;
	if (!chunk) {
		Console::Error("Audio: cannot decode clip \"" + clipName + "\" (" + decoded.error + "); it plays silently.");
	}
	return chunk;
}

Mix_Chunk* AudioClip::Chunk() const {
	if (decoding.valid()) {
		return Keep(decoding.get());
	}
	if (chunk || encoded.empty() || !Audio::Open()) {
		return chunk;
	}
	// Decoded or not, the bytes are not needed again: a clip that failed once stays silent.
	const std::string bytes = std::move(encoded);
	encoded.clear();
	return Keep(Decode(bytes, DeviceFormat()));
}

void AudioClip::DecodeInBackground() const {
	if (chunk || encoded.empty() || decoding.valid() || !Audio::Open()) {
		return;
	}
	decoding = std::async(std::launch::async, [bytes = std::move(encoded), output = DeviceFormat()] {
		Decoded decoded = Decode(bytes, output);
		// SDL keeps its error text per thread and frees it only for threads it made itself.
		SDL_TLSCleanup();
		return decoded;
	});
	encoded.clear();
}

bool AudioClip::DecodeDone() const {
	return !decoding.valid() || decoding.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

AudioClip::~AudioClip() {
	if (decoding.valid()) {
		chunk = decoding.get().chunk;
	}
	if (chunk) {
		Mix_FreeChunk(chunk);
	}
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
	std::string name = file.stem().string();
	if (Audio::Open()) {
		// An OGG file whose headers give its length waits to be decoded until it plays.
		std::ifstream in(file, std::ios::binary);
		std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		auto view =
		    std::basic_string_view<unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
		if (std::optional<double> oggSeconds = OggSeconds(view)) {
			return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), *oggSeconds, nullptr, std::move(bytes)));
		}
		// The mixer leaves the stream open on a format it does not know, so the stream is closed here.
		SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
		Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
		if (rw) {
			SDL_RWclose(rw);
		}
		if (!chunk) {
			Console::Error("Audio: cannot load clip \"" + file.string() + "\" (" + Mix_GetError() + ").");
			return nullptr;
		}
		double seconds = ChunkSeconds(chunk);
		return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), seconds, chunk));
	}
	std::optional<double> seconds = SilentSeconds(file);
	if (!seconds) {
		Console::Error("Audio: cannot load clip \"" + file.string() + "\" (missing, or not OGG or WAV).");
		return nullptr;
	}
	return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), *seconds, nullptr));
}

} // namespace Engine
