#pragma once

#include "platform/render/Color.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// Pixels on the GPU (or in the software surface), made by a renderer and drawn only by it.
class Texture {
public:
	virtual ~Texture() = default;
	virtual int Width() const = 0;
	virtual int Height() const = 0;
};

// One corner of a triangle: a point in pixels (origin top left, y down), its colour, and where it samples
// the texture (0 to 1) when one is drawn.
struct Vertex {
	float x = 0;
	float y = 0;
	Color color;
	float u = 0;
	float v = 0;
};

struct RectF {
	float x = 0;
	float y = 0;
	float width = 0;
	float height = 0;
};

enum class BlendMode { Alpha, Additive, Multiply };

// Draws a frame: everything is coloured or textured triangles, so rotation, scale, gradients and rounded
// shapes share one path. Clipping rectangles nest. A frame is Clear, draws, then Present; read pixels and
// screenshots between the draws and Present. Main thread only.
class Renderer {
public:
	Renderer();
	// Drops the caches kept for this renderer (text textures).
	virtual ~Renderer();

	// Unique for the life of the program, so caches can tell renderers apart even at a reused address.
	uint64_t Serial() const { return serial; }

	// The canvas in pixels.
	virtual int Width() const = 0;
	virtual int Height() const = 0;
	// "opengl", "software" and so on, for the log.
	virtual std::string BackendName() const = 0;

	// Drawing.
	virtual void Clear(Color color) = 0;
	// Indices pick vertices three by three; no indices means the vertices are the triangles.
	virtual void DrawTriangles(const std::vector<Vertex>& vertices, const std::vector<int>& indices,
	                           const Texture* texture = nullptr, BlendMode blend = BlendMode::Alpha) = 0;
	void FillRect(RectF rect, Color color);
	// A textured rectangle sampling the texture's sub-rectangle uv (0 to 1), tinted by colour.
	void DrawTexture(const Texture& texture, RectF rect, RectF uv = {0, 0, 1, 1}, Color tint = Color::White());

	// Clipping: drawing stays inside the intersection of the pushed rectangles.
	virtual void PushClip(RectF rect) = 0;
	virtual void PopClip() = 0;

	// Textures, from straight-alpha RGBA bytes (4 a pixel, rows top first) or from an image file.
	virtual std::shared_ptr<Texture> CreateTexture(int width, int height, const uint8_t* rgba) = 0;
	virtual std::shared_ptr<Texture> LoadTexture(const std::string& path) = 0;

	// The frame drawn so far, as RGBA bytes; empty on failure.
	virtual std::vector<uint8_t> ReadPixels() = 0;
	// Writes the frame drawn so far as a PNG file; false (and a log line) on failure.
	virtual bool Screenshot(const std::string& path) = 0;
	virtual void Present() = 0;

private:
	uint64_t serial;
};

} // namespace Engine
