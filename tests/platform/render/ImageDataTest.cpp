/*
 * Checks when an image holds its pixels in memory and when it makes them again. UploadRecorder
 * takes the place of a real renderer and copies the bytes of each texture it is asked for, so a
 * test can compare what two renderers were given. Images come from a draw function, from a PNG
 * written by the fixture or from bytes handed over directly. The first two can let go of their
 * pixels after an upload, because their source can produce them again.
 */
#include "platform/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

using namespace Engine;

namespace {

// Carries a size and no pixels, which is enough because UploadRecorder never draws with it.
class SizedTexture : public Texture {
public:
	SizedTexture(int width, int height) : width(width), height(height) {}
	int Width() const override { return width; }
	int Height() const override { return height; }

private:
	int width;
	int height;
};

// Keeps the bytes of every upload, so a test sees what a texture was made from.
class UploadRecorder : public Renderer {
public:
	int Width() const override { return 64; }
	int Height() const override { return 64; }
	std::string BackendName() const override { return "recorder"; }
	void Clear(Color) override {}
	void DrawTriangles(const std::vector<Vertex>&, const std::vector<int>&, const Texture*, BlendMode) override {}
	void PushClip(RectF) override {}
	void PopClip() override {}
	std::shared_ptr<Texture> CreateTexture(int width, int height, const uint8_t* rgba) override {
		// The bytes are copied because the image may drop its pixels right after the upload. A 3 x
		// 2 image gives 3 * 2 * 4 = 24 bytes.
		uploads.emplace_back(rgba, rgba + static_cast<size_t>(width) * height * 4);
		return std::make_shared<SizedTexture>(width, height);
	}
	std::shared_ptr<Texture> LoadTexture(const std::string&) override { return nullptr; }
	std::vector<uint8_t> ReadPixels() override { return {}; }
	bool Screenshot(const std::string&) override { return false; }
	void Present() override {}

	std::vector<std::vector<uint8_t>> uploads;
};

// Green, blue and alpha are fixed, so images differ by their red value alone and a mixed-up source
// shows in a comparison.
std::vector<uint8_t> Solid(int width, int height, uint8_t red) {
	std::vector<uint8_t> pixels;
	for (int i = 0; i < width * height; ++i) {
		pixels.insert(pixels.end(), {red, 20, 30, 255});
	}
	return pixels;
}

class ImageDataTest : public testing::Test {
protected:
	void TearDown() override { std::filesystem::remove_all(folder); }

	// The file name is fixed, so a second call in the same test replaces the first picture.
	std::filesystem::path WritePng(int width, int height) {
		std::filesystem::create_directories(folder);
		const std::filesystem::path file = folder / "solid.png";
		std::vector<uint8_t> pixels = Solid(width, height, 200);
		// The surface points into the vector instead of copying it, so pixels has to stay alive
		// until the surface is freed.
		SDL_Surface* surface =
		    SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ABGR8888);
		EXPECT_EQ(IMG_SavePNG(surface, file.string().c_str()), 0);
		SDL_FreeSurface(surface);
		return file;
	}

	// The process id keeps test processes that run side by side out of each other's folder.
	std::filesystem::path folder =
	    std::filesystem::temp_directory_path() / ("quill-image-data-" + std::to_string(::getpid()));
};

TEST_F(ImageDataTest, PixelsThatCanBeMadeAgainAreDroppedOnceUploadedAndEveryRendererGetsTheSame) {
	int draws = 0;
	auto drawn = std::make_shared<ImageData>(3, 2, std::function<std::vector<uint8_t>()>([&draws] {
		                                         ++draws;
		                                         return Solid(3, 2, 100);
	                                         }));
	std::shared_ptr<ImageData> loaded = ImageData::Load(WritePng(3, 2));
	ASSERT_TRUE(loaded);
	auto held = std::make_shared<ImageData>(3, 2, Solid(3, 2, 50));
	struct Case {
		const char* name;
		std::shared_ptr<ImageData> image;
		std::vector<uint8_t> expected;
		bool heldAfterUpload;
	};
	const Case cases[] = {
	    {"drawn", drawn, Solid(3, 2, 100), false},
	    {"read from a file", loaded, Solid(3, 2, 200), false},
	    {"given as bytes", held, Solid(3, 2, 50), true},
	};
	for (const Case& c : cases) {
		UploadRecorder first, second;
		ASSERT_TRUE(c.image->TextureFor(first)) << c.name;
		EXPECT_EQ(c.image->HasPixels(), c.heldAfterUpload) << c.name;
		// The same renderer keeps its texture; a new one is given the pixels made again.
		c.image->TextureFor(first);
		c.image->TextureFor(second);
		ASSERT_EQ(first.uploads.size(), 1u) << c.name;
		ASSERT_EQ(second.uploads.size(), 1u) << c.name;
		EXPECT_EQ(first.uploads[0], c.expected) << c.name;
		EXPECT_EQ(second.uploads[0], c.expected) << c.name;
		EXPECT_EQ(c.image->HasPixels(), c.heldAfterUpload) << c.name;
	}
	// One draw for each of the two renderers; asking again for the first one's texture must not
	// draw.
	EXPECT_EQ(draws, 2);
}

TEST_F(ImageDataTest, PixelsOnceAskedForStayWhileTexturesAreMade) {
	std::shared_ptr<ImageData> image = ImageData::Load(WritePng(4, 4));
	ASSERT_TRUE(image);
	// Pixels gives a reference into the image, so from here on an upload must not drop the buffer
	// the caller is looking at.
	const std::vector<uint8_t>& pixels = image->Pixels();
	const uint8_t* bytes = pixels.data();
	UploadRecorder first, second;
	image->TextureFor(first);
	image->TextureFor(second);
	EXPECT_TRUE(image->HasPixels());
	// The same address shows that the buffer was kept, not dropped and decoded again into equal
	// bytes.
	EXPECT_EQ(image->Pixels().data(), bytes);
	EXPECT_EQ(pixels, Solid(4, 4, 200));
	EXPECT_EQ(second.uploads.at(0), pixels);
}

TEST_F(ImageDataTest, AFileIsDecodedOnlyWhenFirstNeededAndADamagedOneDrawsEmpty) {
	const std::filesystem::path file = WritePng(5, 3);
	std::shared_ptr<ImageData> image = ImageData::Load(file);
	ASSERT_TRUE(image);
	EXPECT_EQ(image->Width(), 5);
	EXPECT_EQ(image->Height(), 3);
	EXPECT_FALSE(image->HasPixels());
	EXPECT_EQ(image->Pixels(), Solid(5, 3, 200));

	// The header still reads, the pixels behind it are gone: the image keeps its size and draws
	// transparent instead of reading past what the file holds.
	std::filesystem::resize_file(file, 40);
	// A PNG starts with an 8-byte signature and a 25-byte header chunk, so a cut at 40 bytes keeps
	// the size and loses the image data.
	std::shared_ptr<ImageData> damaged = ImageData::Load(file);
	ASSERT_TRUE(damaged);
	EXPECT_EQ(damaged->Width(), 5);
	UploadRecorder renderer;
	ASSERT_TRUE(damaged->TextureFor(renderer));
	EXPECT_EQ(renderer.uploads.at(0), std::vector<uint8_t>(5 * 3 * 4, 0));

	// The temporary stream closes at the end of the statement, so the text is in the file before
	// Load reads it.
	std::ofstream(folder / "not-an-image.png") << "plain text";
	// Without a readable header there is no size to keep, so the result is null and not an empty
	// image.
	EXPECT_FALSE(ImageData::Load(folder / "not-an-image.png"));
	EXPECT_FALSE(ImageData::Load(folder / "missing.png"));
}

} // namespace
