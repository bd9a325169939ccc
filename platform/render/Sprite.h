#pragma once

#include "platform/render/Renderer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

// Decoded pixels (straight-alpha RGBA, rows top first) for any renderer to upload; the texture is made
// on first draw and kept for that renderer. An image that can make its pixels again (drawn by a function,
// or read from a file) drops them once uploaded, unless something asked for them: the GL driver holds the
// texture's own copy, so the game does not hold a second one of every image on screen.
class ImageData {
public:
	// Pixels held for good.
	ImageData(int width, int height, std::vector<uint8_t> rgba);
	// Pixels made by the function when asked for (by Pixels or a draw), so an image that is never shown
	// costs only its size. The function must give width * height * 4 bytes.
	ImageData(int width, int height, std::function<std::vector<uint8_t>()> draw);
	// Null, with a log line, when the file is missing or not an image (PNG or JPG).
	static std::shared_ptr<ImageData> Load(const std::filesystem::path& file);

	int Width() const { return width; }
	int Height() const { return height; }
	// A label for logs and lookups (a file name without extension); empty unless set.
	const std::string& name() const { return label; }
	void SetName(std::string value) { label = std::move(value); }
	// Made again when dropped; once asked for, held for the image's life, so the reference stays good.
	const std::vector<uint8_t>& Pixels() const;
	// Whether the pixels are made (and held) now.
	bool HasPixels() const;
	// The texture for this renderer, uploaded on first use; null when the upload fails.
	const Texture* TextureFor(Renderer& renderer) const;

private:
	ImageData(int width, int height, std::vector<uint8_t> rgba, std::function<std::vector<uint8_t>()> remake);
	std::vector<uint8_t> Remade() const;

	int width;
	int height;
	mutable std::mutex mutex;
	mutable std::vector<uint8_t> rgba;
	// Makes the pixels again; empty for an image whose pixels are held for good.
	const std::function<std::vector<uint8_t>()> remake;
	// Set once Pixels handed out a reference.
	mutable bool kept = false;
	std::string label;
	mutable std::shared_ptr<Texture> texture;
	mutable uint64_t rendererSerial = 0;
};

// Edges of a 9-slice in pixels: the corners keep their size, the edges stretch one way, the middle both.
struct SpriteBorder {
	float left = 0;
	float bottom = 0;
	float right = 0;
	float top = 0;
	bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

// A region of an image with an optional 9-slice border and a pivot (fractions, from the bottom left).
class Sprite {
public:
	// The region is in pixels from the image's top-left corner; an empty region means the whole image.
	Sprite(std::string name, std::shared_ptr<const ImageData> image, RectF region = {}, SpriteBorder border = {},
	       float pivotX = 0.5f, float pivotY = 0.5f);

	const std::string& name() const { return spriteName; }
	const std::shared_ptr<const ImageData>& Image() const { return image; }
	RectF rect() const { return region; }
	SpriteBorder border() const { return edges; }
	float pivotX() const { return pivot[0]; }
	float pivotY() const { return pivot[1]; }
	// The region in texture coordinates (0 to 1, v down).
	RectF UvRect() const;

private:
	std::string spriteName;
	std::shared_ptr<const ImageData> image;
	RectF region;
	SpriteBorder edges;
	float pivot[2];
};

} // namespace Engine
