/*
 * Checks a renderer by reading back the pixels it produced. Each test runs twice on a headless 64
 * x 48 canvas, with softwareOnly off and on. The draw calls from Clear up to Present or ReadPixels
 * make up one frame. The later tests depend on that frame being compared with the one shown
 * before: an equal frame is skipped, and a small change is drawn only where it falls.
 * LastFrameDrawn tells which of these the last Present did.
 */
#include "platform/render/SdlRenderer.h"

#include "platform/base/Console.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

using namespace Engine;

namespace {

using Rgba = std::array<int, 4>;

// Pixels lie row by row from the top, four bytes each: with width 64, pixel (15, 12) starts at (12
// * 64 + 15) * 4 = 3132. Nothing is checked here, so the caller must pass a point inside the
// buffer.
Rgba PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y) {
	const size_t at = (static_cast<size_t>(y) * width + x) * 4;
	return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// The name ends up in the test's name and in the screenshot's file name, so it has to be unique
// and may hold only letters, digits and underscores, as gtest demands.
struct Path {
	const char* name;
	bool softwareOnly;
};

class SdlRendererTest : public testing::TestWithParam<Path> {
protected:
	std::unique_ptr<SdlRenderer> Make() {
		SdlRenderer::Settings settings;
		settings.width = 64;
		settings.height = 48;
		settings.headless = true;
		settings.softwareOnly = GetParam().softwareOnly;
		return SdlRenderer::Create(settings);
	}
};

const Rgba RED = {255, 0, 0, 255};
const Rgba BLUE = {0, 0, 255, 255};
const Rgba GREEN = {0, 255, 0, 255};

} // namespace

TEST_P(SdlRendererTest, DrawsACanvasAndARectangleWhereTheyBelong) {
	auto renderer = Make();
	ASSERT_EQ(renderer->Width(), 64);
	ASSERT_EQ(renderer->Height(), 48);
	renderer->Clear(Color::FromRgb(0x0000FF));
	renderer->FillRect({10, 8, 20, 12}, Color::FromRgb(0xFF0000));
	std::vector<uint8_t> pixels = renderer->ReadPixels();
	ASSERT_EQ(pixels.size(), 64u * 48u * 4u);
	EXPECT_EQ(PixelAt(pixels, 64, 15, 12), RED);
	// The rectangle covers x 10 to 29 and y 8 to 19. Its first and last pixels are red, while
	// column 30 and row 20 already belong to the background.
	EXPECT_EQ(PixelAt(pixels, 64, 10, 8), RED);
	EXPECT_EQ(PixelAt(pixels, 64, 29, 19), RED);
	EXPECT_EQ(PixelAt(pixels, 64, 30, 12), BLUE);
	EXPECT_EQ(PixelAt(pixels, 64, 15, 20), BLUE);
	EXPECT_EQ(PixelAt(pixels, 64, 0, 0), BLUE);
}

TEST_P(SdlRendererTest, TexturedQuadAndClipping) {
	auto renderer = Make();
	// Real sprites are larger than one pixel; SDL's software path drops a 1x1 texture clipped on both sides.
	std::vector<uint8_t> green;
	for (int i = 0; i < 8 * 8; ++i) {
		green.insert(green.end(), {0, 255, 0, 255});
	}
	auto texture = renderer->CreateTexture(8, 8, green.data());
	ASSERT_TRUE(texture);
	renderer->Clear(Color::Black());
	renderer->PushClip({0, 0, 32, 48});
	// Nested clips intersect: 0 to 32 and 16 to 64 leave only x 16 to 31. So 20 is green, while 8
	// and 40 stay black although the quad spans the whole canvas.
	renderer->PushClip({16, 0, 48, 48});
	renderer->DrawTexture(*texture, {0, 0, 64, 48});
	renderer->PopClip();
	renderer->PopClip();
	std::vector<uint8_t> pixels = renderer->ReadPixels();
	ASSERT_FALSE(pixels.empty());
	EXPECT_EQ(PixelAt(pixels, 64, 20, 20), GREEN);
	EXPECT_EQ(PixelAt(pixels, 64, 8, 20), (Rgba{0, 0, 0, 255}));
	EXPECT_EQ(PixelAt(pixels, 64, 40, 20), (Rgba{0, 0, 0, 255}));
}

TEST_P(SdlRendererTest, ScreenshotIsAPngOfTheFrame) {
	auto renderer = Make();
	renderer->Clear(Color::FromRgb(0x0000FF));
	renderer->FillRect({0, 0, 8, 8}, Color::FromRgb(0xFF0000));
	// With the variant's name in it, the two runs of this test do not write to the same file.
	const std::filesystem::path file =
	    std::filesystem::temp_directory_path() / (std::string("quill-shot-") + GetParam().name + ".png");
	ASSERT_TRUE(renderer->Screenshot(file.string()));
	SDL_Surface* loaded = IMG_Load(file.string().c_str());
	ASSERT_NE(loaded, nullptr);
	// The PNG may load with another pixel layout, so it is brought to four bytes a pixel before
	// PixelAt indexes it.
	SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
	ASSERT_NE(rgba, nullptr);
	EXPECT_EQ(rgba->w, 64);
	EXPECT_EQ(rgba->h, 48);
	std::vector<uint8_t> pixels(static_cast<const uint8_t*>(rgba->pixels),
	                            static_cast<const uint8_t*>(rgba->pixels) + rgba->pitch * rgba->h);
	// The copy above took whole rows with any padding, so the row length in pixels is pitch / 4
	// and not the image width.
	EXPECT_EQ(PixelAt(pixels, rgba->pitch / 4, 2, 2), RED);
	EXPECT_EQ(PixelAt(pixels, rgba->pitch / 4, 40, 40), BLUE);
	SDL_FreeSurface(rgba);
	SDL_FreeSurface(loaded);
	std::filesystem::remove(file);
}

TEST_P(SdlRendererTest, ScreenshotToAnUnwritablePlaceFailsWithALogLine) {
	Console::Capture capture;
	auto renderer = Make();
	renderer->Clear(Color::Black());
	EXPECT_FALSE(renderer->Screenshot("/nonexistent-folder/shot.png"));
	EXPECT_TRUE(capture.Contains("not written"));
}

// A frame equal to the one shown is not drawn again; any change (a moved or recoloured vertex, another
// texture at a freed one's address, an uncovered window) is, and reading an unchanged frame still gives it.
TEST_P(SdlRendererTest, OnlyAFrameThatDiffersFromTheOneShownIsDrawn) {
	auto renderer = Make();
	std::vector<uint8_t> white(8 * 8 * 4, 255);
	auto texture = renderer->CreateTexture(8, 8, white.data());
	// Makes the same calls in the same order each time, so two frames can differ only by x, the
	// colour or the texture.
	auto frame = [&](float x, uint32_t rgb, const Texture* image) {
		renderer->Clear(Color::FromRgb(0x0000FF));
		renderer->FillRect({x, 8, 20, 12}, Color::FromRgb(rgb));
		renderer->PushClip({0, 0, 32, 48});
		renderer->DrawTexture(*image, {0, 30, 8, 8});
		renderer->PopClip();
	};
	// Each step is judged against the one before it, so the order matters: "settled" is skipped
	// only because "new texture" has just shown the same calls.
	struct Step {
		const char* what;
		float x;
		uint32_t rgb;
		bool invalidate;
		bool newTexture;
		bool drawn;
	} steps[] = {
	    {"first", 10, 0xFF0000, false, false, true},      {"same", 10, 0xFF0000, false, false, false},
	    {"same again", 10, 0xFF0000, false, false, false}, {"moved", 11, 0xFF0000, false, false, true},
	    {"recoloured", 11, 0x00FF00, false, false, true}, {"uncovered", 11, 0x00FF00, true, false, true},
	    {"new texture", 11, 0x00FF00, false, true, true}, {"settled", 11, 0x00FF00, false, false, false},
	};
	for (const Step& step : steps) {
		if (step.newTexture) {
			// Freeing the old texture first lets the new one land at the same address, where a
			// comparison of pointers alone would take the two for one.
			texture.reset();
			texture = renderer->CreateTexture(8, 8, white.data());
		}
		if (step.invalidate) {
			// The calls of this frame equal the last ones, so only this request makes the Present
			// draw.
			renderer->Invalidate();
		}
		frame(step.x, step.rgb, texture.get());
		renderer->Present();
		EXPECT_EQ(renderer->LastFrameDrawn(), step.drawn) << step.what;
	}
	frame(11, 0x00FF00, texture.get());
	std::vector<uint8_t> pixels = renderer->ReadPixels();
	ASSERT_FALSE(pixels.empty());
	EXPECT_EQ(PixelAt(pixels, 64, 15, 12), GREEN);
	EXPECT_EQ(PixelAt(pixels, 64, 40, 40), BLUE);
	renderer->Present();
	// The same calls gave false in the "settled" step; once the frame has been read, its Present
	// reports it as drawn.
	EXPECT_TRUE(renderer->LastFrameDrawn());
}

// A frame that changed in one place is drawn there only; what it leaves is what a whole frame draws.
TEST_P(SdlRendererTest, AFrameChangedInOnePlaceEndsAsTheWholeFrameWould) {
	auto renderer = Make();
	auto frame = [&](float redX, uint32_t greenRgb) {
		renderer->Clear(Color::FromRgb(0x0000FF));
		renderer->FillRect({40, 30, 20, 12}, Color::FromRgb(greenRgb));
		renderer->PushClip({0, 0, 30, 48});
		renderer->FillRect({redX, 8, 10, 10}, Color::FromRgb(0xFF0000));
		renderer->PopClip();
	};
	frame(2, 0x00FF00);
	renderer->Present();
	frame(14, 0x00FF00);
	renderer->Present();
	// Red moves from x 2 to 14 to 24, where the clip at 30 cuts off its last four columns. Green
	// changes by a single step, from 255 to 254, which still has to count as a change.
	frame(24, 0x00FE00);
	renderer->Present();
	EXPECT_TRUE(renderer->LastFrameDrawn());
	// Read between frames: the pixels left by the partial draws.
	const std::vector<uint8_t> pixels = renderer->ReadPixels();
	ASSERT_FALSE(pixels.empty());
	// Columns 4 and 16 lie in places that red has left and must be blue again. Columns 25 and 29
	// are inside its last place, and 31 is past the clip.
	struct Case {
		int x, y;
		Rgba seen;
	} cases[] = {{4, 12, BLUE},  {16, 12, BLUE}, {25, 12, RED},  {29, 12, RED},
	             {31, 12, BLUE}, {45, 35, Rgba{0, 254, 0, 255}}, {5, 40, BLUE}};
	for (const Case& c : cases) {
		EXPECT_EQ(PixelAt(pixels, 64, c.x, c.y), c.seen) << c.x << "," << c.y;
	}
}

// A texture freed between its draw and the present (a text dropped from its cache) is still drawn.
TEST_P(SdlRendererTest, ATextureFreedBeforeThePresentIsDrawnFirst) {
	auto renderer = Make();
	std::vector<uint8_t> green;
	for (int i = 0; i < 8 * 8; ++i) {
		green.insert(green.end(), {0, 255, 0, 255});
	}
	auto texture = renderer->CreateTexture(8, 8, green.data());
	renderer->Clear(Color::Black());
	renderer->DrawTexture(*texture, {0, 0, 64, 48});
	// The DrawTexture call above may still be waiting, so the renderer has to carry it out before
	// the texture's memory goes.
	texture.reset();
	std::vector<uint8_t> pixels = renderer->ReadPixels();
	ASSERT_FALSE(pixels.empty());
	EXPECT_EQ(PixelAt(pixels, 64, 20, 20), GREEN);
}

// The last argument names the runs after their path, offscreen and software, where gtest would
// otherwise number them.
INSTANTIATE_TEST_SUITE_P(Paths, SdlRendererTest, testing::Values(Path{"offscreen", false}, Path{"software", true}),
                         [](const auto& info) { return std::string(info.param.name); });
