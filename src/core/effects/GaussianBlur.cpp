/*
 * Process throws for every radius, so it hands no bytes back.
 */
#include "core/effects/GaussianBlur.h"

#include <stdexcept>

namespace Pelkan {

std::vector<uint8_t> GaussianBlur::Process(int radius) {
	throw std::logic_error("The method or operation is not implemented.");
}

} // namespace Pelkan
