/*
 * Checks how CacheHelper finds, loads, keeps and releases pictures: built-in heads, downloaded
 * heads and product images. The fixture empties a data folder and puts ResourceHelper and
 * CacheHelper on one game object, so a test can look up an image and then inspect both the cache
 * and the set of addresses being downloaded. Frames advance when app.Step is called, which makes
 * the delayed release of head images visible.
 */
#include "data/cache/CacheHelper.h"
#include "data/cache/ResourceHelper.h"
#include "data/settings/ResPath.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace Gridwell {
namespace {

namespace fs = std::filesystem;
using Pelkan::Model::ResourceType;

class CacheHelperAssetsTest : public testing::Test {
protected:
	void SetUp() override {
		folder = QuillTest::TestFolderFor("quill-assets-");
		// Pictures left by an earlier run would be found as downloaded heads, so the folder is
		// emptied before Images is made again.
		fs::remove_all(folder);
		fs::create_directories(folder / "Images");
		Engine::Device::SetPersistentDataPath(folder);
		auto* host = Engine::GameObject::Create("Cache");
		resourceHelper = host->AddComponent<Pelkans::Resource::ResourceHelper>();
		cache = host->AddComponent<CacheHelper>();
		app.Step(0.01);
	}
	void TearDown() override { fs::remove_all(folder); }

	// A head image as downloaded earlier.
	void PlaceHeadImage(const std::string& id) {
		// The source is a PNG stored under a .jpg name, and the tests still expect a picture from
		// it. copy_file throws if the target exists, so an id can be placed once per test.
		fs::copy_file(resources / "Images/SpriteSheets/InnerHeadImages/Head_01.png", folder / "Images" / (id + ".jpg"));
	}

	fs::path resources = Engine::Resources::Root();
	fs::path folder;
	Engine::App app{Engine::App::Options{.headless = true}};
	Pelkans::Resource::ResourceHelper* resourceHelper = nullptr;
	CacheHelper* cache = nullptr;
};

TEST_F(CacheHelperAssetsTest, BuiltInHeadImagesAreFoundByTheirPrefixedName) {
	auto images = cache->GetInnerHeaImages();
	ASSERT_FALSE(images.empty());
	EXPECT_EQ(cache->InnerHeadImage().front().first, "Inner:Head_01");
	EXPECT_EQ(cache->GetInnerHeaImage("Inner:Head_01"), images.front());
	// The prefix is part of the key: the bare file name finds nothing.
	EXPECT_EQ(cache->GetInnerHeaImage("Head_01"), nullptr);
	// A built-in address never touches the head cache or the image folder.
	EXPECT_EQ(cache->GetHeadImage("LeaderBoard", "p1", "Inner:Head_01", 100, 100, ".jpg"), images.front());
	EXPECT_EQ(cache->HeadImageCache().Count(), 0u);
	EXPECT_TRUE(resourceHelper->_DownloadingUriSet.empty());
}

TEST_F(CacheHelperAssetsTest, AMissingHeadImageIsDownloadedOnlyWithAnAddress) {
	EXPECT_EQ(cache->GetHeadImage("LeaderBoard", "p1", "", 100, 100, ".jpg"), nullptr);
	EXPECT_TRUE(resourceHelper->_DownloadingUriSet.empty());
	// The stub replaces the real fetch. The lookup answers null at once, and the address must then
	// be listed as in progress.
	resourceHelper->SetFetch(
	    [](const std::string&) { return Engine::Future<Pelkans::Resource::ResourceHelper::Download>(); });
	EXPECT_EQ(cache->GetHeadImage("LeaderBoard", "p1", "https://pictures.test/p1", 100, 100, ".jpg"), nullptr);
	EXPECT_EQ(resourceHelper->_DownloadingUriSet.count("https://pictures.test/p1"), 1u);
}

TEST_F(CacheHelperAssetsTest, HeadImagesAreReadOnceAndReleasedByModuleAFrameLater) {
	PlaceHeadImage("p1");
	PlaceHeadImage("p2");
	// With an empty address the picture can come from nowhere but the file on disk.
	auto first = cache->GetHeadImage("LeaderBoard", "p1", "", 100, 100, ".jpg");
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(cache->GetHeadImage("LeaderBoard", "p1", "", 100, 100, ".jpg"), first);
	ASSERT_NE(cache->GetHeadImage("LevelMap", "p2", "", 100, 100, ".jpg"), nullptr);

	cache->DestroyHeadImage("LeaderBoard");
	// The entry is still present right after the call, and gone once frames have run. p2 was
	// requested for LevelMap, so releasing LeaderBoard leaves it alone.
	EXPECT_TRUE(cache->HeadImageCache().Contain(ResourceType::File, "p1"));
	app.Step(0.01);
	app.Step(0.01);
	EXPECT_FALSE(cache->HeadImageCache().Contain(ResourceType::File, "p1"));
	EXPECT_TRUE(cache->HeadImageCache().Contain(ResourceType::File, "p2"));
}

TEST_F(CacheHelperAssetsTest, IdsFromOutsideStayInTheImageFolder) {
	fs::create_directories(folder / "elsewhere");
	fs::copy_file(resources / "Images/SpriteSheets/InnerHeadImages/Head_01.png", folder / "elsewhere" / "x.jpg");
	// Joined plainly, Images/../elsewhere/x.jpg names the file copied above, so null shows that
	// the id was refused and not that the file was absent.
	EXPECT_EQ(cache->GetHeadImage("LeaderBoard", "../elsewhere/x", "", 100, 100, ".jpg"), nullptr);
}

TEST_F(CacheHelperAssetsTest, ProductImagesAreCachedEvenWhenMissing) {
	auto image = cache->GetProductImage("Images/StoreImages/RemoveAds");
	EXPECT_NE(image, nullptr);
	EXPECT_EQ(cache->GetProductImage("Images/StoreImages/RemoveAds"), image);
	EXPECT_EQ(cache->GetProductImage("Images/StoreImages/NoSuchImage"), nullptr);
	EXPECT_FALSE(static_cast<bool>(cache->GetParticleEffect("Combo")));
}

} // namespace
} // namespace Gridwell
