/*
 * Checks the step from an RGBA frame to a PNG of one part of it. The wanted rectangle is first cut
 * to the frame, and there is no result when nothing is left of it or the frame has no bytes.
 */
#include "platform/render/PngImage.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <vector>

namespace Engine {
namespace {

TEST(PngImage, ClampsTheRectangleToTheFrame) {
	struct Case {
		PixelRect rect, clamped;
	};
	// {-5, -5, 20, 20} reaches from -5 to 15, so 15 pixels remain from 0. A rectangle past the
	// right side ends up at x = 100 with width 0, and a negative width also becomes 0.
	const Case cases[] = {
	    {{10, 20, 30, 40}, {10, 20, 30, 40}},   {{-5, -5, 20, 20}, {0, 0, 15, 15}},
	    {{90, 190, 40, 40}, {90, 190, 10, 10}}, {{-50, 10, 300, 10}, {0, 10, 100, 10}},
	    {{150, 10, 10, 10}, {100, 10, 0, 10}},  {{10, 10, -4, 5}, {10, 10, 0, 5}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ClampToFrame(c.rect, 100, 200), c.clamped) << c.rect.x << "," << c.rect.y;
}

// A 4 x 3 frame whose pixel (x, y) is (x * 60, y * 80, 7, 255): the PNG holds the clamped part, as RGB.
TEST(PngImage, EncodesTheClampedPartAsRgb) {
	const int width = 4, height = 3;
	std::vector<uint8_t> frame;
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x)
			frame.insert(frame.end(), {uint8_t(x * 60), uint8_t(y * 80), 7, 255});
	auto png = EncodeRgbPng(frame, width, height, {1, 1, 10, 10});
	ASSERT_TRUE(png);
	SDL_RWops* stream = SDL_RWFromConstMem(png->data(), static_cast<int>(png->size()));
	SDL_Surface* image = IMG_LoadPNG_RW(stream);
	// IMG_LoadPNG_RW leaves the stream open, so it is closed here.
	SDL_RWclose(stream);
	ASSERT_NE(image, nullptr) << IMG_GetError();
	EXPECT_EQ(image->format->BytesPerPixel, 3);
	ASSERT_EQ(image->w, 3);
	ASSERT_EQ(image->h, 2);
	SDL_Surface* rgb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGB24, 0);
	for (int y = 0; y < 2; ++y)
		for (int x = 0; x < 3; ++x) {
			// Rows are reached through the pitch, because SDL may pad them past 3 bytes a pixel.
			const auto* p = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
			// Pixel (0, 0) of the PNG is (1, 1) of the frame, hence 60 and 80.
			EXPECT_EQ(p[0], (x + 1) * 60) << x << "," << y;
			EXPECT_EQ(p[1], (y + 1) * 80) << x << "," << y;
			EXPECT_EQ(p[2], 7) << x << "," << y;
		}
	SDL_FreeSurface(rgb);
	SDL_FreeSurface(image);

	EXPECT_FALSE(EncodeRgbPng(frame, width, height, {5, 0, 2, 2})) << "outside the frame";
	EXPECT_FALSE(EncodeRgbPng({}, width, height, {0, 0, 2, 2})) << "no frame";
}

} // namespace
} // namespace Engine
