/*
 * Checks that on the desktop AndroidTool creates a valid advertising id, keeps it across a reload
 * of the preferences, and reports neither an activity nor an installed app.
 */
#include "data/hub/AndroidTool.h"

#include "platform/base/Guid.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace Pelkan {
namespace {

TEST(AndroidTool, TheDesktopAdvertisingIdIsMadeOnceAndKept) {
	auto folder = std::filesystem::temp_directory_path() / ("quill-android-" + std::to_string(::getpid()));
	std::filesystem::create_directories(folder);
	Engine::Device::SetPersistentDataPath(folder);
	Engine::PreferenceStore::ResetForTests();

	std::string id = AndroidTool::GetAdvertisingID();
	Engine::PreferenceStore::Save();
	// Saving and then resetting the store means the second lookup has to find the id in what was
	// saved.
	Engine::PreferenceStore::ResetForTests();

	EXPECT_TRUE(Engine::Guid::Parse(id).has_value()) << id;
	EXPECT_EQ(AndroidTool::GetAdvertisingID(), id);
	EXPECT_EQ(AndroidTool::GetCurrentActivity(), nullptr);
	EXPECT_FALSE(AndroidTool::HasInstall("com.example.other"));
	std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Pelkan
