/*
 * Encodes the part of a sprite's image inside its rectangle as PNG bytes in memory. The rows are
 * copied into a tightly packed buffer, which SDL wraps as a surface and SDL_image writes out. Any
 * failure along the way gives no value.
 */
#include "data/cache/ImageHelper.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace Pelkan::Tools {

std::optional<std::vector<uint8_t>> ImageHelper::ToPNG(const Engine::Sprite& sprite) {
	const std::shared_ptr<const Engine::ImageData>& image = sprite.Image();
	if (!image) {
		return std::nullopt;
	}
	const Engine::RectF r = sprite.rect();
	// Clamps the rectangle to the image: x -4 and width 20 on an image 10 wide give columns 0 to
	// 10. A rectangle wholly outside ends up empty and is refused.
	const int left = std::max(0, static_cast<int>(r.x)), top = std::max(0, static_cast<int>(r.y));
	const int right = std::min(image->Width(), static_cast<int>(r.x + r.width));
	const int bottom = std::min(image->Height(), static_cast<int>(r.y + r.height));
	if (right <= left || bottom <= top) {
		return std::nullopt;
	}
	const int w = right - left, h = bottom - top;
	std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
	for (int row = 0; row < h; ++row) {
		const uint8_t* source = &image->Pixels()[(static_cast<size_t>(top + row) * image->Width() + left) * 4];
		std::copy(source, source + static_cast<size_t>(w) * 4,
		          pixels.begin() + static_cast<std::ptrdiff_t>(row) * w * 4);
	}
	// The surface borrows the pixels without copying them, so the vector must outlive it.
	SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
	if (!surface) {
		return std::nullopt;
	}
	std::vector<uint8_t> png;
	// SDL has no growing memory stream; write to a temporary buffer big enough for any PNG of this size.
	std::vector<uint8_t> buffer(static_cast<size_t>(w) * h * 4 + 65536);
	SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
	// The 0 keeps the stream open, so its position can still be read as the PNG's length.
	if (out && IMG_SavePNG_RW(surface, out, 0) == 0) {
		png.assign(buffer.begin(), buffer.begin() + SDL_RWtell(out));
	}
	if (out) {
		SDL_RWclose(out);
	}
	SDL_FreeSurface(surface);
	if (png.empty()) {
		return std::nullopt;
	}
	return png;
}

std::shared_ptr<Engine::ImageData> ImageHelper::FastGaussianBlur(std::shared_ptr<Engine::ImageData> texture,
                                                                 int radial) {
	return texture;
}

} // namespace Pelkan::Tools
