/*
 * Checks how ResourceHelper downloads images, reads and writes files, and turns image files into
 * textures and sprites, all inside a temporary folder set as the persistent data path. The fixture
 * swaps the network for a function that records each url and returns a future, so a test ends a
 * download by fulfilling the matching promise and then stepping the app. Much of the behaviour is
 * judged by captured console lines as well as by the files left in the folder.
 */
#include "data/cache/ResourceHelper.h"

#include "data/cache/ImageHelper.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <deque>

using Pelkans::Resource::ResourceHelper;

class ResourceHelperTest : public ::testing::Test {
protected:
	void SetUp() override {
		// The process id keeps test processes that run side by side out of each other's folder,
		// and clearing it first drops leftovers of an aborted run that had the same id.
		folder = std::filesystem::temp_directory_path() / ("quill-reshelper-" + std::to_string(::getpid()));
		std::filesystem::remove_all(folder);
		std::filesystem::create_directories(folder);
		// Remembered before it is replaced, because the path is process-wide and TearDown has to
		// put it back for other tests.
		previous = Engine::Device::PersistentDataPath();
		Engine::Device::SetPersistentDataPath(folder);
		Engine::App::Options options;
		options.headless = true;
		app = std::make_unique<Engine::App>(options);
		helper = Engine::GameObject::Create("Resources")->AddComponent<ResourceHelper>();
		// Each call adds one entry to both lists, so requests[i] and promises[i] belong to the
		// same download. The future stays pending until a test fulfils its promise.
		helper->SetFetch([this](const std::string& url) {
			requests.push_back(url);
			promises.emplace_back();
			return promises.back().GetFuture();
		});
	}
	void TearDown() override {
		// The app goes first, while the data path and folder it was started with are still in
		// place.
		app.reset();
		Engine::Device::SetPersistentDataPath(previous);
		std::filesystem::remove_all(folder);
	}

	std::filesystem::path folder, previous;
	std::unique_ptr<Engine::App> app;
	ResourceHelper* helper = nullptr;
	std::vector<std::string> requests;
	// A deque, since adding at its end leaves existing promises where they are.
	std::deque<Engine::Promise<ResourceHelper::Download>> promises;
};

TEST_F(ResourceHelperTest, DownloadsOnceWritesTheFileAndForgetsTheUrl) {
	Engine::Console::Capture log;
	helper->DownLoadImage("heads/7.png", "https://img.example/7.png");
	app->Step(0.016);
	// The first promise is still open, so this repeat must be answered with the "already
	// downloading" line and no second request.
	helper->DownLoadImage("heads/7.png", "https://img.example/7.png");
	EXPECT_TRUE(log.Contains("正在下载https://img.example/7.png..."));
	EXPECT_TRUE(log.Contains("资源https://img.example/7.png已在下载中..."));
	EXPECT_EQ(requests.size(), 1u);
	// PNGDATA is seven bytes, which is the 7 in the completion line, and it must reach the file
	// unchanged.
	promises.front().SetValue(ResourceHelper::Download{true, 200, "", "PNGDATA"});
	app->Step(0.016);
	EXPECT_TRUE(log.Contains("下载[https://img.example/7.png]完成,共7字节,保存文件[heads/7.png]"));
	EXPECT_EQ(Engine::ReadFile(folder / "heads/7.png").value_or(""), "PNGDATA");
	// A url left in this set would make later calls for it count as still downloading.
	EXPECT_TRUE(helper->_DownloadingUriSet.empty());
	// The file exists: nothing at all happens.
	log.Clear();
	helper->DownLoadImage("heads/7.png", "https://img.example/7.png");
	EXPECT_TRUE(log.Lines().empty());
	EXPECT_EQ(requests.size(), 1u);
}

TEST_F(ResourceHelperTest, AFailedDownloadLeavesNoFileAndIsTriedAgain) {
	Engine::Console::Capture log;
	helper->DownLoadImage("a.png", "https://img.example/a.png?sig=secret");
	app->Step(0.016);
	// The first member is true just as in the successful download, so the 404 alone has to make
	// this a failure.
	promises.front().SetValue(ResourceHelper::Download{true, 404, "", "not found"});
	app->Step(0.016);
	// The signature in the query is masked in the log, while the rest of the address stays
	// readable.
	EXPECT_TRUE(log.Contains("下载[https://img.example/a.png?sig=***]出错,错误代码:404"));
	EXPECT_FALSE(log.Contains("secret"));
	EXPECT_FALSE(std::filesystem::exists(folder / "a.png"));
	helper->DownLoadImage("a.png", "https://img.example/a.png?sig=secret");
	EXPECT_EQ(requests.size(), 2u);
}

TEST_F(ResourceHelperTest, NamesAndAddressesFromOutsideAreKeptInBounds) {
	Engine::Console::Capture log;
	// Three ways out of the folder: climbing directly, an absolute path, and a climb hidden behind
	// a subfolder, where a/../../b.png ends one level above.
	for (const char* name : {"../escape.png", "/etc/passwd", "a/../../b.png"}) {
		helper->DownLoadImage(name, "https://img.example/x.png");
	}
	// Here the name is fine and the file scheme is what gets the call refused.
	helper->DownLoadImage("ok.png", "file:///etc/passwd");
	app->Step(0.016);
	EXPECT_TRUE(requests.empty());
	// An outside write is dropped without an exception, whereas reading a missing file throws.
	ResourceHelper::WriteBytes({1, 2}, "../escape.bin");
	EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.bin"));
	EXPECT_THROW(ResourceHelper::ReadBytes("missing.bin"), std::runtime_error);
	// An absolute path is accepted when it lies inside the data folder. Reading it back by its
	// bare name shows that relative names resolve against that folder.
	ResourceHelper::WriteBytes({1, 2, 3}, (folder / "inside.bin").string());
	EXPECT_EQ(ResourceHelper::ReadBytes("inside.bin"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ResourceHelperTest, ImageFilesBecomeNamedTexturesAndBottomLeftSprites) {
	SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 6, 3, 32, SDL_PIXELFORMAT_ABGR8888);
	SDL_FillRect(surface, nullptr, 0xFF00FF00);
	IMG_SavePNG(surface, (folder / "head_3.png").string().c_str());
	SDL_FreeSurface(surface);
	// The 2, 2 does not fix the size: the width comes out as the file's 6. The texture's name is
	// the file name without its extension.
	auto texture = ResourceHelper::ReadTexture("head_3.png", 2, 2);
	EXPECT_EQ(texture->Width(), 6);
	EXPECT_EQ(texture->name(), "head_3");
	auto sprite = ResourceHelper::ReadSprite("head_3.png", 2, 2);
	EXPECT_EQ(sprite->rect().width, 6);
	EXPECT_EQ(sprite->pivotX(), 0);
	EXPECT_EQ(sprite->pivotY(), 0);
	auto png = Pelkan::Tools::ImageHelper::ToPNG(*sprite);
	ASSERT_TRUE(png);
	// A PNG file starts with one non-text byte followed by the letters PNG, hence the offsets 1 to
	// 4.
	EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
	// The rectangle starts at 10,10, beyond the 6 by 3 texture, so there are no pixels to encode.
	Engine::Sprite outside("outside", texture, Engine::RectF{10, 10, 5, 5});
	EXPECT_FALSE(Pelkan::Tools::ImageHelper::ToPNG(outside));
}

TEST_F(ResourceHelperTest, MissingAssetsGiveNothingAndOneLine) {
	Engine::Console::Capture log;
	EXPECT_FALSE(ResourceHelper::LoadFromResources<Engine::TextAsset>("Nowhere/Nothing"));
	EXPECT_TRUE(log.Contains("加载资源Nowhere/Nothing失败"));
	EXPECT_FALSE(ResourceHelper::LoadFromResources("Nowhere/Else").has_value());
	log.Clear();
	// A bulk load that finds nothing returns an empty result silently, unlike the single load
	// above.
	EXPECT_TRUE(ResourceHelper::LoadAllTextFromResources("Nowhere").empty());
	EXPECT_TRUE(log.Lines().empty());
}
