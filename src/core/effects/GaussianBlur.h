#pragma once

#include "platform/render/Sprite.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Pelkan {

// A texture blur that was never written: Process always fails with std::logic_error. Nothing calls it.
class GaussianBlur {
public:
	explicit GaussianBlur(std::shared_ptr<const Engine::ImageData> texture) {}

	std::vector<uint8_t> Process(int radius);
};

} // namespace Pelkan
