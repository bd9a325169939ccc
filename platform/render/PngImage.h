#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// A rectangle of a frame in pixels, rows counted from the top.
struct PixelRect {
	int x = 0;
	int y = 0;
	int width = 0;
	int height = 0;

	bool IsEmpty() const { return width <= 0 || height <= 0; }
	bool operator==(const PixelRect&) const = default;
};

// The part of rect inside a frame of the given size; empty when they do not meet.
PixelRect ClampToFrame(PixelRect rect, int frameWidth, int frameHeight);

// Encodes the part of an RGBA frame (rows top first) inside rect as a PNG of 24-bit RGB pixels; the
// rectangle is clamped to the frame first. None, with a console error, when nothing is left to encode or
// the encoder fails.
std::optional<std::string> EncodeRgbPng(const std::vector<uint8_t>& rgba, int frameWidth, int frameHeight,
                                        PixelRect rect);

} // namespace Engine
