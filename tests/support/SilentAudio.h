#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace QuillTest {

// Writes a mono 16-bit WAV of silence and returns its path.
inline std::filesystem::path WriteSilentWav(const std::filesystem::path& file, double seconds, uint32_t rate) {
	const uint32_t bytes = static_cast<uint32_t>(rate * seconds) * 2;
	std::ofstream out(file, std::ios::binary);
	auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
	auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
	out.write("RIFF", 4);
	u32(36 + bytes);
	out.write("WAVEfmt ", 8);
	u32(16);
	u16(1);
	u16(1);
	u32(rate);
	u32(rate * 2);
	u16(2);
	u16(16);
	out.write("data", 4);
	u32(bytes);
	out << std::string(bytes, '\0');
	return file;
}

// Chooses SDL's audio driver for one test and gives back the one the process had.
class AudioDriverOverride {
public:
	void Set(const char* driver) {
		const char* previous = std::getenv("SDL_AUDIODRIVER");
		saved = previous ? previous : "";
		setenv("SDL_AUDIODRIVER", driver, 1);
	}
	void Restore() const {
		if (saved.empty()) {
			unsetenv("SDL_AUDIODRIVER");
		} else {
			setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
		}
	}

private:
	std::string saved;
};

} // namespace QuillTest
