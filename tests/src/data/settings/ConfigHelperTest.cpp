/*
 * Checks the values a fresh ConfigHelper holds and what Initial adds: an ordered sound list, built
 * through a clip loader the caller passes in, and default products when the product list is empty.
 * The last test covers ResPath, which derives its paths from the device's data path and makes its
 * working folders.
 */
#include "data/settings/ConfigHelper.h"

#include "data/settings/ResPath.h"
#include "platform/base/Console.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Gridwell;
namespace fs = std::filesystem;

// Music fills indexes 0 to 5 and effects 6 to 72, 73 entries in all. The loader returns an empty
// pointer for each path, and the entries are still built, so a clip that is not there does not
// shorten the list or shift the indexes.
TEST(ConfigHelperTest, InitialBuildsTheMusicThenTheEffectsInOrder) {
	Engine::Console::Capture console;
	ConfigHelper config;
	std::vector<std::string> asked;
	config.Initial([&](const std::string& path) {
		asked.push_back(path);
		return std::shared_ptr<Engine::AudioClip>();
	});

	ASSERT_EQ(config.SoundList.size(), 73u);
	EXPECT_EQ(config.SoundList[0].id, "music_page_home");
	EXPECT_TRUE(config.SoundList[0].playAndLoopOnStart);
	EXPECT_EQ(config.SoundList[4].id, "music_gameplay_04");
	EXPECT_EQ(config.SoundList[5].id, "music_page_complete");
	EXPECT_EQ(config.SoundList[5].type, Pelkan::SoundType::Music);
	EXPECT_EQ(config.SoundList[6].id, "btn-click");
	EXPECT_EQ(config.SoundList[6].type, Pelkan::SoundType::SoundEffect);
	EXPECT_FALSE(config.SoundList[6].playAndLoopOnStart);
	EXPECT_EQ(config.SoundList[44].id, "leader_board_score");
	EXPECT_EQ(config.SoundList[45].id, "letter_select_01");
	EXPECT_EQ(config.SoundList[54].id, "letter_select_10");
	EXPECT_EQ(config.SoundList.back().id, "word_down");
	EXPECT_EQ(asked.front(), "Audio/music_page_home");
	EXPECT_EQ(asked.size(), 73u);
	EXPECT_TRUE(console.Contains("[INFO][ConfigHelper] 使用缺省商品"));
}

TEST(ConfigHelperTest, AFilledProductListIsKept) {
	Engine::Console::Capture console;
	ConfigHelper config;
	bool isAsked = false;
	config.DefaultCatalogue = [&] {
		isAsked = true;
		return std::vector<std::shared_ptr<ProductEntity>>{};
	};
	// One null entry is enough for the list to count as filled, so the default catalogue is not
	// asked and the entry stays.
	config.ProductList.push_back(nullptr);
	config.Initial();
	EXPECT_FALSE(isAsked);
	EXPECT_FALSE(console.Contains("使用缺省商品"));
	EXPECT_EQ(config.ProductList.size(), 1u);
}

TEST(ConfigHelperTest, SomeDefaultsThatOthersRelyOn) {
	ConfigHelper config;
	EXPECT_EQ(config.TriggerDownloadCloudLevelFileMinLevel, 1800);
	EXPECT_EQ(config.ProductSkuIdprefix, "");
	EXPECT_EQ(config.DailyPuzzleLevelBeginDate, Engine::DateTime(2020, 4, 16));
	EXPECT_EQ(config.WordDictionaryFileName, "Dictionary.json");
	EXPECT_DOUBLE_EQ(config.GiftPackageValidTime, 72.0);
	EXPECT_FLOAT_EQ(config.RepeatPlayAudioInterval(), 0.05f);
	// The first line break is the one just before the closing greeting, so the text ahead of it is
	// a single line.
	EXPECT_EQ(config.PrivacyPolicyContent().find('\n'), config.PrivacyPolicyContent().find("\nHappy gaming!"));
}

TEST(ResPathTest, DataPathsLiveInTheDataFolderAndItsWorkingFoldersAreMade) {
	fs::path folder = fs::temp_directory_path() / ("quill-respath-" + std::to_string(::getpid()));
	fs::remove_all(folder);
	// The folder was just removed and the test never creates it, so the directories checked below
	// come from the code under test.
	Engine::Device::SetPersistentDataPath(folder);
	// The file path has no slash at its end, while the folder paths do, so a name can be appended
	// to them directly.
	EXPECT_EQ(ResPath::AppConfigFileFullName(), folder.string() + "/conf");
	EXPECT_EQ(ResPath::DownloadImagePath(), folder.string() + "/Images/");
	EXPECT_EQ(ResPath::DownLoadLevelDataPath(), folder.string() + "/levels/");
	EXPECT_TRUE(fs::is_directory(folder / "Images"));
	EXPECT_TRUE(fs::is_directory(folder / "levels"));
	fs::remove_all(folder);
}
