#pragma once

#include "Random.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Gridwell::Content {

// The clip ids the game loads from its audio folder: six music loops, then the sound effects.
const std::vector<std::string>& MusicIds();
const std::vector<std::string>& EffectIds();

// Synthesises every clip and writes it as "<id>.ogg" (mono Ogg Vorbis) into folder.
bool WriteSounds(const std::filesystem::path& folder, Random random, std::vector<std::string>& report,
                 std::string& error);

// Encodes mono samples in [-1, 1] as Ogg Vorbis; the same samples and serial always give the same bytes.
std::string EncodeVorbis(const std::vector<float>& samples, int rate, float quality, int serial);

} // namespace Gridwell::Content
