#pragma once

#include "platform/render/Sprite.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Pelkan::Tools {

// Two image utilities kept for callers that may want them; nothing in the game calls them.
class ImageHelper {
public:
	// The sprite's region (whole pixels, clipped to its image) as a PNG; nothing when that is empty.
	static std::optional<std::vector<uint8_t>> ToPNG(const Engine::Sprite& sprite);
	// Hands the image to the shared blur, which has no blur of its own: the image comes back as it was.
	static std::shared_ptr<Engine::ImageData> FastGaussianBlur(std::shared_ptr<Engine::ImageData> texture, int radial);
};

} // namespace Pelkan::Tools
