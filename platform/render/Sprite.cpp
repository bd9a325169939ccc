#include "platform/render/Sprite.h"

#include "platform/base/Console.h"

#include <SDL.h>
#include <SDL_image.h>

namespace Engine {

ImageData::ImageData(int width, int height, std::vector<uint8_t> rgba)
    : width(width), height(height), rgba(std::move(rgba)) {}

ImageData::ImageData(int width, int height, std::function<std::vector<uint8_t>()> draw)
    : width(width), height(height), remake(std::move(draw)) {}

ImageData::ImageData(int width, int height, std::vector<uint8_t> rgba, std::function<std::vector<uint8_t>()> remake)
    : width(width), height(height), rgba(std::move(rgba)), remake(std::move(remake)) {}

std::vector<uint8_t> ImageData::Remade() const {
	std::vector<uint8_t> pixels = remake();
	pixels.resize(static_cast<size_t>(width) * height * 4, 0);
	return pixels;
}

const std::vector<uint8_t>& ImageData::Pixels() const {
	std::lock_guard lock(mutex);
	if (remake && rgba.empty()) {
		rgba = Remade();
	}
	kept = true;
	return rgba;
}

bool ImageData::HasPixels() const {
	std::lock_guard lock(mutex);
	return !remake || !rgba.empty();
}

std::shared_ptr<ImageData> ImageData::Load(const std::filesystem::path& file) {
	SDL_Surface* loaded = IMG_Load(file.string().c_str());
	if (!loaded) {
		Console::Warning("Image \"" + file.string() + "\" not loaded: " + IMG_GetError());
		return nullptr;
	}
	SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
	SDL_FreeSurface(loaded);
	if (!converted) {
		Console::Warning("Image \"" + file.string() + "\" not converted: " + SDL_GetError());
		return nullptr;
	}
	std::vector<uint8_t> pixels(static_cast<size_t>(converted->w) * converted->h * 4);
	for (int row = 0; row < converted->h; ++row) {
		const auto* source =
		    static_cast<const uint8_t*>(converted->pixels) + static_cast<size_t>(row) * converted->pitch;
		std::copy(source, source + converted->w * 4,
		          pixels.begin() + static_cast<std::ptrdiff_t>(row) * converted->w * 4);
	}
	const int width = converted->w, height = converted->h;
	SDL_FreeSurface(converted);
	// Read again should a renderer need the pixels after the first upload dropped them.
	auto remake = [file, width, height] {
		std::shared_ptr<ImageData> again = Load(file);
		return again && again->Width() == width && again->Height() == height ? std::move(again->rgba)
		                                                                     : std::vector<uint8_t>{};
	};
	return std::shared_ptr<ImageData>(new ImageData(width, height, std::move(pixels), std::move(remake)));
}

const Texture* ImageData::TextureFor(Renderer& renderer) const {
	if (rendererSerial != renderer.Serial()) {
		std::lock_guard lock(mutex);
		if (remake && rgba.empty()) {
			texture = renderer.CreateTexture(width, height, Remade().data());
		} else {
			texture = renderer.CreateTexture(width, height, rgba.data());
		}
		if (remake && !kept) {
			rgba = {};
		}
		rendererSerial = renderer.Serial();
	}
	return texture.get();
}

Sprite::Sprite(std::string name, std::shared_ptr<const ImageData> image, RectF region, SpriteBorder border,
               float pivotX, float pivotY)
    : spriteName(std::move(name)), image(std::move(image)), region(region), edges(border), pivot{pivotX, pivotY} {
	if ((this->region.width <= 0 || this->region.height <= 0) && this->image) {
		this->region = {0, 0, static_cast<float>(this->image->Width()), static_cast<float>(this->image->Height())};
	}
}

RectF Sprite::UvRect() const {
	if (!image || image->Width() <= 0 || image->Height() <= 0) {
		return {0, 0, 1, 1};
	}
	const float w = static_cast<float>(image->Width()), h = static_cast<float>(image->Height());
	return {region.x / w, region.y / h, region.width / w, region.height / h};
}

} // namespace Engine
