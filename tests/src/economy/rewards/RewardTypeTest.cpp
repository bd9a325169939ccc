/*
 * Pins the reward key strings and checks that the first-run profile defaults hold an entry for
 * each key in the list. The two profile tests point the persistent data path at a temporary folder
 * named after the process and reset the preference store. They then fill a fresh user and compare
 * its free tool entries with the list.
 */
#include "economy/rewards/RewardType.h"

#include "data/profile/UserInfoEx.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"
#include "platform/threading/Task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace Gridwell {
namespace {

TEST(RewardType, ListsTheFiveFreeToolKeysButNotTheTheme) {
	EXPECT_EQ(RewardType::All, (std::vector<std::string>{"Shuffle", "Search", "LettersHint", "Coin", "Bee"}));
	EXPECT_EQ(RewardType::ShuffleTool, "Shuffle");
	EXPECT_EQ(RewardType::LettersHintTool, "LettersHint");
	EXPECT_EQ(RewardType::Bee, "Bee");
	EXPECT_EQ(RewardType::Theme, "Theme");
}

// The profile's first-run defaults name the same keys without reaching up into this layer.
TEST(RewardType, TheProfileDefaultsHoldEveryRewardKey) {
	auto folder = std::filesystem::temp_directory_path() / ("quill-reward-" + std::to_string(::getpid()));
	std::filesystem::create_directories(folder);
	Engine::Device::SetPersistentDataPath(folder);
	Engine::PreferenceStore::ResetForTests();
	UserInfo user;
	user.SetPassedLevel(1);

	UserInfoEx::SetUserDefaultInfo(user);
	// Background tasks are waited for first, so that none still uses the folder when it is
	// removed.
	Engine::Task::WaitAllForTests();
	std::filesystem::remove_all(folder);

	for (const auto& key : RewardType::All)
		EXPECT_EQ(user.FreeToolsTimes().count(key), 1u) << key;
}

TEST(RewardType, AReplacedListIsWhatTheDefaultsFill) {
	auto folder = std::filesystem::temp_directory_path() / ("quill-reward-all-" + std::to_string(::getpid()));
	std::filesystem::create_directories(folder);
	Engine::Device::SetPersistentDataPath(folder);
	Engine::PreferenceStore::ResetForTests();
	// The list is a mutable static shared by the whole process, so it is put back before the
	// expectations run.
	const std::vector<std::string> shipped = RewardType::All;
	RewardType::All = {"Coin", "Magnet"};
	UserInfo user;
	user.SetPassedLevel(1);

	UserInfoEx::SetUserDefaultInfo(user);
	Engine::Task::WaitAllForTests();
	RewardType::All = shipped;
	std::filesystem::remove_all(folder);

	EXPECT_EQ(user.FreeToolsTimes().count("Magnet"), 1u);
	EXPECT_EQ(user.FreeToolsTimes().count("Bee"), 0u);
}

} // namespace
} // namespace Gridwell
