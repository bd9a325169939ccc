/*
 * Checks text and shape drawing on a software renderer. One test counts how often the cache turns
 * text into a texture, the font tests look at measures, open faces and a missing font folder, and
 * the last one samples single pixels of drawn shapes. The font folder is shared by the whole
 * process, so a test that changes it has to put it back.
 */
#include "platform/render/Font.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/Shapes.h"
#include "platform/render/TextCache.h"

#include "platform/base/Console.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>

using namespace Engine;

namespace {

// The canvas starts black, so any red found on it comes from the test's own drawing.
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
		// Every call reads back the whole canvas, 200 * 200 * 4 = 160000 bytes, for one value. The
		// 200 in the index must match the width set above.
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
	// The three are the plain text, the bold one and the one at size 30; the repeated request came
	// from the cache.
	EXPECT_EQ(cache.Rasterised() - before, 3u);
	// These frames end without a Get in between, which is enough to drop every run. That first is
	// still in scope does not keep its entry in the cache.
	for (int frame = 0; frame < 3; ++frame) {
		cache.EndFrame(1);
	}
	EXPECT_EQ(cache.Size(), 0u);
}

namespace {
// Descriptors this process holds on files of the font's folder.
int OpenFontFiles() {
	int count = 0;
	std::error_code error;
	// Each entry is a link to an open file. Where the folder does not exist, error is set, the
	// loop does not run and the count is 0.
	for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
		std::error_code unreadable;
		const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), unreadable);
		count += !unreadable && target.parent_path() == Font::DefaultFile().parent_path();
	}
	return count;
}
} // namespace

// Every size is set on one face per file: a size used again measures as it did, and the files stay open once.
TEST(Font, ManySizesShareOneFacePerFileAndMeasureAlike) {
	std::shared_ptr<Font> font = Font::Default();
	ASSERT_TRUE(font);
	std::map<std::pair<int, bool>, std::array<int, 3>> first;
	// The first round records the measures. The second meets each size again after the face has
	// been set to the others, so a value left over from another size would show.
	for (int round = 0; round < 2; ++round) {
		for (int size = 8; size <= 120; size += 4) {
			for (bool bold : {false, true}) {
				const std::array<int, 3> seen = {font->Measure("Quill", size, bold),
				                                 font->LineHeight(size), font->Ascent(size)};
				if (round == 0) {
					first[{size, bold}] = seen;
				} else {
					EXPECT_EQ(seen, (first[{size, bold}])) << size << (bold ? " bold" : "");
				}
				TTF_Font* face = font->At(size, bold);
				ASSERT_TRUE(face);
				int width = 0, height = 0;
				TTF_SizeUTF8(face, "Moor", &width, &height);
				EXPECT_GT(width, size) << size;
			}
		}
	}
	EXPECT_LT(font->Measure("Quill", 12, false), font->Measure("Quill", 48, false));
	EXPECT_LE(font->Measure("Quill", 30, false), font->Measure("Quill", 30, true));
	// The loop used 29 sizes in two weights, 58 combinations, and they still need just one regular
	// and one bold face.
	EXPECT_EQ(font->OpenFaces(), 2);
	EXPECT_LE(OpenFontFiles(), 2);
}

TEST(Font, AMissingGameFontIsAClearError) {
	const std::filesystem::path missing = std::filesystem::temp_directory_path() / "quill-no-fonts-here";
	Console::Capture capture;
	Font::SetFolder(missing);
	EXPECT_EQ(Font::Default(), nullptr);
	// An empty path brings back the usual folder. The last check shows that the failed lookup is
	// not remembered.
	Font::SetFolder({});
	EXPECT_TRUE(capture.Contains("is missing: no text can be drawn"));
	EXPECT_TRUE(Font::Default());
}

TEST(Shapes, RoundedRectanglesCirclesAndLinesCoverTheirPixels) {
	Canvas canvas;
	const Color red = Color::FromRgb(0xFF0000);
	Shapes::RoundedRect(*canvas.renderer, {10, 10, 80, 60}, 20, red, red);
	Shapes::Circle(*canvas.renderer, 150, 50, 30, red);
	Shapes::Line(*canvas.renderer, 10, 150, 190, 150, 6, red);
	// (12, 12) is inside the rectangle's box but about 25 from the corner's centre (30, 30), past
	// the radius of 20. (175, 28) is about 33 from the circle's centre, past its 30. The line is 6
	// thick around y = 150, so it does not reach 160.
	struct Case {
		int x, y;
		bool covered;
	} cases[] = {{50, 40, true},   {12, 12, false},  {88, 40, true},   {150, 50, true},
	             {175, 28, false}, {100, 150, true}, {100, 160, false}};
	for (const Case& c : cases) {
		EXPECT_EQ(canvas.Red(c.x, c.y) > 200, c.covered) << c.x << "," << c.y;
	}
}
