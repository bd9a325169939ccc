/*
 * Decodes image files through SDL_image, keeps their pixels as packed RGBA and uploads them when a
 * renderer first draws them. Load takes a PNG's size from its header and leaves the decoding to a
 * stored function, while other files are decoded at once. That function runs when the pixels are
 * absent: Pixels then holds the result for good, TextureFor uploads it and lets it go. A mutex
 * guards the pixel buffer. Sprite only adds a region, border and pivot to a shared image.
 */
#include "platform/render/Sprite.h"

#include "platform/base/Console.h"
#include "platform/device/AtomicFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <optional>
#include <utility>

namespace Engine {

ImageData::ImageData(int width, int height, std::vector<uint8_t> rgba)
    : width(width), height(height), rgba(std::move(rgba)) {}

ImageData::ImageData(int width, int height, std::function<std::vector<uint8_t>()> draw)
    : width(width), height(height), remake(std::move(draw)) {}

ImageData::ImageData(int width, int height, std::vector<uint8_t> rgba, std::function<std::vector<uint8_t>()> remake)
    : width(width), height(height), rgba(std::move(rgba)), remake(std::move(remake)) {}

// Both callers hold the mutex, so the stored function must not ask this same image for its pixels.
// The resize pads a short or empty result with transparent black, so an upload never reads past
// the end and a failed decode draws nothing.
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
	// From here TextureFor no longer empties the buffer, which would pull the pixels out from
	// under the returned reference.
	kept = true;
	return rgba;
}

bool ImageData::HasPixels() const {
	std::lock_guard lock(mutex);
	return !remake || !rgba.empty();
}

namespace {

struct Decoded {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgba;
};

// An image file's pixels as RGBA rows, or nothing with a log line.
std::optional<Decoded> Decode(const std::filesystem::path& file, const std::string& bytes) {
	SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
	// The extension is the decoders' hint, as when SDL_image opens the file itself.
	const std::string type = file.extension().string().substr(file.has_extension() ? 1 : 0);
	// The 1 makes SDL_image close the source itself, also when decoding fails.
	SDL_Surface* loaded = source ? IMG_LoadTyped_RW(source, 1, type.c_str()) : nullptr;
	if (!loaded) {
		Console::Warning("Image \"" + file.string() + "\" not loaded: " + IMG_GetError());
		return std::nullopt;
	}
	// ABGR8888 names a packed 32-bit value, which lies in memory as R, G, B, A on a little-endian
	// machine.
	SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
	SDL_FreeSurface(loaded);
	if (!converted) {
		Console::Warning("Image \"" + file.string() + "\" not converted: " + SDL_GetError());
		return std::nullopt;
	}
	Decoded decoded{converted->w, converted->h, {}};
	decoded.rgba.resize(static_cast<size_t>(converted->w) * converted->h * 4);
	// Copied row by row because a surface's pitch may be larger than its width times 4.
	for (int row = 0; row < converted->h; ++row) {
		const auto* source =
		    static_cast<const uint8_t*>(converted->pixels) + static_cast<size_t>(row) * converted->pitch;
		std::copy(source, source + converted->w * 4,
		          decoded.rgba.begin() + static_cast<std::ptrdiff_t>(row) * converted->w * 4);
	}
	SDL_FreeSurface(converted);
	return decoded;
}

// The file's bytes, or none with a log line.
std::optional<std::string> ReadImageFile(const std::filesystem::path& file) {
	std::optional<std::string> bytes = ReadFile(file);
	if (!bytes) {
		Console::Warning("Image \"" + file.string() + "\" not loaded: it cannot be read.");
	}
	return bytes;
}

// The bytes 0, 0, 2, 128 give 640.
uint32_t ReadBigEndian(const unsigned char* bytes) {
	return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// Width and height from a PNG file's header, without decoding it; nothing for other files.
std::optional<std::pair<int, int>> PngSize(const std::string& bytes) {
	static const unsigned char SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
	// 24 bytes cover the 8-byte signature, the chunk's length and type, and the two sizes read at
	// 16 and 20.
	if (bytes.size() < 24 || std::memcmp(header, SIGNATURE, sizeof SIGNATURE) != 0 ||
	    std::memcmp(header + 12, "IHDR", 4) != 0) {
		return std::nullopt;
	}
	const uint32_t width = ReadBigEndian(header + 16), height = ReadBigEndian(header + 20);
	constexpr uint32_t LARGEST = 1 << 14;
	// Checked before the casts to int; a header outside 1 to 16384 makes Load decode the file at
	// once instead.
	if (width == 0 || height == 0 || width > LARGEST || height > LARGEST) {
		return std::nullopt;
	}
	return std::pair{static_cast<int>(width), static_cast<int>(height)};
}

} // namespace

std::shared_ptr<ImageData> ImageData::Load(const std::filesystem::path& file) {
	std::optional<std::string> read = ReadImageFile(file);
	if (!read) {
		return nullptr;
	}
	// A PNG is decoded when first drawn or read (many images come with screens that are built but not
	// yet shown), its size taken from its header; anything else is decoded now.
	auto bytes = std::make_shared<std::string>(std::move(*read));
	std::optional<Decoded> decoded;
	int width = 0, height = 0;
	if (std::optional<std::pair<int, int>> size = PngSize(*bytes)) {
		width = size->first;
		height = size->second;
	} else {
		decoded = Decode(file, *bytes);
		if (!decoded) {
			return nullptr;
		}
		width = decoded->width;
		height = decoded->height;
		// Swapping with an empty string frees the memory, and an empty string tells the function
		// below to read the file again.
		std::string().swap(*bytes);
	}
	// The kept bytes are decoded once and go; should a renderer need the pixels after the first upload
	// dropped them, the file is read again.
	auto remake = [file, bytes, width, height] {
		std::optional<Decoded> made;
		if (!bytes->empty()) {
			made = Decode(file, *bytes);
			std::string().swap(*bytes);
		} else if (std::optional<std::string> again = ReadImageFile(file)) {
			made = Decode(file, *again);
		}
		// Width and height were fixed at load, so rows of another length would come out skewed.
		if (made && (made->width != width || made->height != height)) {
			Console::Warning("Image \"" + file.string() + "\" changed size since it was loaded; drawn empty.");
			made.reset();
		}
		return made ? std::move(made->rgba) : std::vector<uint8_t>{};
	};
	std::vector<uint8_t> pixels = decoded ? std::move(decoded->rgba) : std::vector<uint8_t>{};
	return std::shared_ptr<ImageData>(new ImageData(width, height, std::move(pixels), std::move(remake)));
}

const Texture* ImageData::TextureFor(Renderer& renderer) const {
	// There is one texture slot, so a draw by a second renderer replaces the first one's texture,
	// and going back uploads again.
	if (rendererSerial != renderer.Serial()) {
		std::lock_guard lock(mutex);
		if (remake && rgba.empty()) {
			// The pixels are a temporary that ends with this statement and never reach the buffer.
			texture = renderer.CreateTexture(width, height, Remade().data());
		} else {
			texture = renderer.CreateTexture(width, height, rgba.data());
		}
		if (remake && !kept) {
			rgba = {};
		}
		// Recorded even when the upload gave null, so a failure is not tried again on each draw by
		// this renderer.
		rendererSerial = renderer.Serial();
	}
	return texture.get();
}

Sprite::Sprite(std::string name, std::shared_ptr<const ImageData> image, RectF region, SpriteBorder border,
               float pivotX, float pivotY)
    : spriteName(std::move(name)), image(std::move(image)), region(region), edges(border), pivot{pivotX, pivotY} {
	// The parameter of the same name has been moved from and is null here, so the member must be
	// reached through this.
	if ((this->region.width <= 0 || this->region.height <= 0) && this->image) {
		this->region = {0, 0, static_cast<float>(this->image->Width()), static_cast<float>(this->image->Height())};
	}
}

// A region at x 64 and 32 wide in an image 256 wide gives 0.25 and 0.125. Without a usable image
// the whole range is returned, which avoids dividing by zero.
RectF Sprite::UvRect() const {
	if (!image || image->Width() <= 0 || image->Height() <= 0) {
		return {0, 0, 1, 1};
	}
	const float w = static_cast<float>(image->Width()), h = static_cast<float>(image->Height());
	return {region.x / w, region.y / h, region.width / w, region.height / h};
}

} // namespace Engine
