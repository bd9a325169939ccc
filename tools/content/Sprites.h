#pragma once

#include "Random.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Gridwell::Content {

// Writes the base sprite sheets under folder (the resources' "Images"): sheets of drawn shapes as JSON
// (rounded rectangles, circles, gradients, icon glyphs) and generated PNG pictures for the coins, stars,
// locks, gifts, head images and store images, all in one palette.
bool WriteSprites(const std::filesystem::path& folder, Random random, std::vector<std::string>& report,
                  std::string& error);

// Encodes 8-bit RGBA pixels (rows top to bottom) as a PNG file.
std::string EncodePng(const std::vector<uint8_t>& rgba, int width, int height);

} // namespace Gridwell::Content
