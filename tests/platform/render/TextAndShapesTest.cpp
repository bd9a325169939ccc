#include "platform/render/Font.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/Shapes.h"
#include "platform/render/TextCache.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

struct Canvas {
	std::unique_ptr<SdlRenderer> renderer;
	Canvas() {
		SdlRenderer::Settings settings;
		settings.width = 200;
		settings.height = 200;
		settings.headless = true;
		settings.softwareOnly = true;
		renderer = SdlRenderer::Create(settings);
		renderer->Clear(Color::Black());
	}
	// Red channel at a pixel (origin top left).
	int Red(int x, int y) {
		const std::vector<uint8_t> pixels = renderer->ReadPixels();
		return pixels[(static_cast<size_t>(y) * 200 + x) * 4];
	}
};

} // namespace

TEST(TextCache, UnchangedTextIsRasterisedOnceAndUnusedTextGoes) {
	Canvas canvas;
	std::shared_ptr<Font> font = Font::Default();
	ASSERT_TRUE(font);
	TextCache& cache = TextCache::For(*canvas.renderer);
	const uint64_t before = cache.Rasterised();
	const TextCache::Run first = cache.Get(*font, 24, false, "Hello");
	ASSERT_TRUE(first.texture);
	EXPECT_EQ(first.width, font->Measure("Hello", 24, false));
	EXPECT_EQ(cache.Get(*font, 24, false, "Hello").texture, first.texture);
	cache.Get(*font, 24, true, "Hello");
	cache.Get(*font, 30, false, "Hello");
	EXPECT_EQ(cache.Rasterised() - before, 3u);
	for (int frame = 0; frame < 3; ++frame) {
		cache.EndFrame(1);
	}
	EXPECT_EQ(cache.Size(), 0u);
}

TEST(Shapes, RoundedRectanglesCirclesAndLinesCoverTheirPixels) {
	Canvas canvas;
	const Color red = Color::FromRgb(0xFF0000);
	Shapes::RoundedRect(*canvas.renderer, {10, 10, 80, 60}, 20, red, red);
	Shapes::Circle(*canvas.renderer, 150, 50, 30, red);
	Shapes::Line(*canvas.renderer, 10, 150, 190, 150, 6, red);
	struct Case {
		int x, y;
		bool covered;
	} cases[] = {{50, 40, true},   {12, 12, false},  {88, 40, true},   {150, 50, true},
	             {175, 28, false}, {100, 150, true}, {100, 160, false}};
	for (const Case& c : cases) {
		EXPECT_EQ(canvas.Red(c.x, c.y) > 200, c.covered) << c.x << "," << c.y;
	}
}
