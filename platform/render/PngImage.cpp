/*
 * Cuts a rectangle out of an RGBA frame, drops its alpha and compresses the rest to PNG bytes in
 * memory. EncodeRgbPng checks the frame, limits the rectangle with ClampToFrame and copies the
 * pixels into a temporary SDL surface. SDL_image then writes that surface through the stream from
 * StringWriter into a string, with no file involved and no state kept between calls.
 */
#include "platform/render/PngImage.h"

#include "platform/base/Console.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace Engine {

namespace {

// An SDL stream that appends what the encoder writes to a string.
SDL_RWops* StringWriter(std::string& bytes) {
	SDL_RWops* stream = SDL_AllocRW();
	if (!stream)
		return nullptr;
	stream->type = SDL_RWOPS_UNKNOWN;
	// The stream only borrows the string, which has to outlive it.
	stream->hidden.unknown.data1 = &bytes;
	stream->size = [](SDL_RWops* self) -> Sint64 {
		return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
	};
	stream->seek = [](SDL_RWops* self, Sint64, int whence) -> Sint64 {
		// Only asking for the position is supported; the encoder writes front to back.
		auto* out = static_cast<std::string*>(self->hidden.unknown.data1);
		return whence == RW_SEEK_END || whence == RW_SEEK_CUR ? static_cast<Sint64>(out->size()) : -1;
	};
	stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
	stream->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
		auto* out = static_cast<std::string*>(self->hidden.unknown.data1);
		out->append(static_cast<const char*>(data), size * count);
		return count;
	};
	stream->close = [](SDL_RWops* self) -> int {
		SDL_FreeRW(self);
		return 0;
	};
	return stream;
}

} // namespace

PixelRect ClampToFrame(PixelRect rect, int frameWidth, int frameHeight) {
	const int left = std::clamp(rect.x, 0, std::max(frameWidth, 0));
	const int top = std::clamp(rect.y, 0, std::max(frameHeight, 0));
	// The right edge comes from the unclamped x, so a part cut off on the left is lost, not
	// shifted: x -10 and width 30 in a 100-wide frame give 0 to 20. With left as lower bound the
	// width never turns negative: x 120 gives left 100, right 100, width 0.
	const int right = std::clamp(rect.x + std::max(rect.width, 0), left, std::max(frameWidth, 0));
	const int bottom = std::clamp(rect.y + std::max(rect.height, 0), top, std::max(frameHeight, 0));
	return {left, top, right - left, bottom - top};
}

std::optional<std::string> EncodeRgbPng(const std::vector<uint8_t>& rgba, int frameWidth, int frameHeight,
                                        PixelRect rect) {
	if (frameWidth <= 0 || frameHeight <= 0 ||
	    rgba.size() < static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight) * 4) {
		Console::Error("PngImage: no frame to encode.");
		return std::nullopt;
	}
	const PixelRect area = ClampToFrame(rect, frameWidth, frameHeight);
	if (area.IsEmpty()) {
		Console::Error("PngImage: the rectangle lies outside the frame.");
		return std::nullopt;
	}
	SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, area.width, area.height, 24, SDL_PIXELFORMAT_RGB24);
	if (!image) {
		Console::Error(std::string("PngImage: ") + SDL_GetError());
		return std::nullopt;
	}
	auto* target = static_cast<uint8_t*>(image->pixels);
	for (int row = 0; row < area.height; ++row) {
		// Source rows are a full frame width apart, while the surface's rows are pitch bytes
		// apart, which may include padding.
		const uint8_t* from = rgba.data() + (static_cast<size_t>(area.y + row) * frameWidth + area.x) * 4;
		uint8_t* to = target + static_cast<size_t>(row) * image->pitch;
		for (int column = 0; column < area.width; ++column) {
			to[column * 3] = from[column * 4];
			to[column * 3 + 1] = from[column * 4 + 1];
			to[column * 3 + 2] = from[column * 4 + 2];
		}
	}
	std::string bytes;
	SDL_RWops* stream = StringWriter(bytes);
	// The last argument makes SDL_image close the stream, which frees it through the close
	// callback.
	const bool encoded = stream && IMG_SavePNG_RW(image, stream, 1) == 0;
	SDL_FreeSurface(image);
	if (!encoded) {
		Console::Error(std::string("PngImage: not encoded: ") + IMG_GetError());
		return std::nullopt;
	}
	return bytes;
}

} // namespace Engine
