/*
 * Checks what a program learns from or asks of its device: the data folder and the id stored
 * there, language and region, screen, links, quitting and network state. Tests install values or
 * handlers through setters that affect the whole process and reset several of them afterwards;
 * EnvScope does the same for environment variables. The last two tests work as a pair: one starts
 * this program again as a child that runs only the other, then reads back the folder which the
 * child reports.
 */
#include "DeviceFixture.h"
#include "platform/base/Console.h"
#include "platform/base/Guid.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Engine;

using DeviceTest = DataFolderTest;

// Sets an environment variable for one scope.
class EnvScope {
public:
	EnvScope(const char* name, const char* value) : name(name) {
		// The old value is copied at once, because the pointer from getenv may no longer be valid
		// after setenv or unsetenv.
		if (const char* old = std::getenv(name)) {
			previous = old;
		}
		// A null value means that the variable is to be absent during the scope, which is not the
		// same as empty.
		if (value) {
			setenv(name, value, 1);
		} else {
			unsetenv(name);
		}
	}
	// A variable that was not set before is removed again and not left behind as an empty one.
	~EnvScope() {
		if (previous) {
			setenv(name, previous->c_str(), 1);
		} else {
			unsetenv(name);
		}
	}

private:
	// Only the pointer is kept, so the name has to outlive the scope; string literals do.
	const char* name;
	std::optional<std::string> previous;
};

TEST_F(DeviceTest, DataFolderIsCreatedOnDemandAndUniqueIdIsKeptInIt) {
	Device::SetPersistentDataPath(folder / "nested" / "data");
	EXPECT_TRUE(std::filesystem::is_directory(Device::PersistentDataPath()));

	const std::string id = Device::UniqueId();
	EXPECT_TRUE(Guid::Parse(id));
	// The id belongs to the folder: choosing the same one again brings the same id back, while
	// another folder gets a new one.
	Device::SetPersistentDataPath(folder / "nested" / "data");
	EXPECT_EQ(Device::UniqueId(), id);
	Device::SetPersistentDataPath(folder / "other");
	EXPECT_NE(Device::UniqueId(), id);
}

TEST_F(DeviceTest, LanguageAndRegionComeFromTheLocale) {
	// LC_ALL and LC_MESSAGES take precedence over LANG, so they are cleared to keep the
	// developer's own settings from deciding the result.
	EnvScope all("LC_ALL", nullptr);
	EnvScope messages("LC_MESSAGES", nullptr);
	// Chinese is told apart by region, "C" counts as English, and an unknown code gives "Unknown".
	// A locale without a region gives an empty one.
	const std::tuple<const char*, const char*, const char*> cases[] = {
	    {"en_US.UTF-8", "English", "US"},
	    {"fr_CA", "French", "CA"},
	    {"zh_CN.UTF-8", "ChineseSimplified", "CN"},
	    {"zh_TW.UTF-8", "ChineseTraditional", "TW"},
	    {"C", "English", ""},
	    {"xx", "Unknown", ""},
	};
	for (const auto& [locale, language, region] : cases) {
		EnvScope lang("LANG", locale);
		EXPECT_EQ(Device::Language(), language) << locale;
		EXPECT_EQ(Device::Region(), region) << locale;
	}
}

TEST_F(DeviceTest, ScreenFactsAndSafeArea) {
	Device::SetScreen(1080, 1920, 420);
	EXPECT_EQ(Device::SafeArea(), (Device::Rect{0, 0, 1080, 1920}));
	Device::SetSafeArea(Device::Rect{0, 80, 1080, 1760});
	EXPECT_EQ(Device::SafeArea().y, 80);
	Device::SetSafeArea(std::nullopt);
	EXPECT_EQ(Device::Dpi(), 420);
	EXPECT_FALSE(Device::DeviceName().empty());
	EXPECT_FALSE(Device::OperatingSystem().empty());
}

TEST_F(DeviceTest, OpenUrlAllowsOnlyTheGamesSchemesAndEscapesSpaces) {
	std::vector<std::string> opened;
	// Records the address without opening it and reports success, so the result of OpenUrl depends
	// only on whether the address was let through.
	Device::SetUrlOpenerForTests([&](const std::string& url) {
		opened.push_back(url);
		return true;
	});
	Console::Capture capture;
	const std::pair<const char*, bool> cases[] = {
	    {"https://example.org/a?b=c", true},
	    {"HTTP://example.org", true},
	    {"mailto:help@example.org?subject=Hi there", true},
	    {"market://details?id=x", true},
	    {"file:///etc/passwd", false},
	    {"javascript:alert(1)", false},
	    {"https:", false},
	    {"; rm -rf ~", false},
	    {"", false},
	};
	for (auto [url, allowed] : cases) {
		EXPECT_EQ(Device::OpenUrl(url), allowed) << url;
	}
	Device::SetUrlOpenerForTests(nullptr);
	// Four of the nine rows are allowed. This has to stop the test on failure because the third
	// one is indexed next; of that address only the space is changed, while ? and = stay.
	ASSERT_EQ(opened.size(), 4u);
	EXPECT_EQ(opened[2], "mailto:help@example.org?subject=Hi%20there");
	EXPECT_TRUE(capture.Contains("refused"));
}

TEST_F(DeviceTest, QuitGoesThroughTheInstalledHandler) {
	int quits = 0;
	Device::SetQuitHandler([&] { ++quits; });
	Device::Quit();
	// Removes the handler, which refers to the local counter. The second Quit then only logs, so
	// the count stays at 1.
	Device::SetQuitHandler(nullptr);
	Console::Capture capture;
	Device::Quit();
	EXPECT_EQ(quits, 1);
	EXPECT_TRUE(capture.Contains("no quit handler"));
}

TEST_F(DeviceTest, ReachabilityCanBeDecidedByATest) {
	Device::SetNetworkReachableForTests(false);
	EXPECT_FALSE(Device::IsNetworkReachable());
	Device::SetNetworkReachableForTests(true);
	EXPECT_TRUE(Device::IsNetworkReachable());
	// Ends the override, so that later tests do not inherit the forced answer.
	Device::SetNetworkReachableForTests(std::nullopt);
}

} // namespace

namespace {

// Where this program's data folder is, written to the file its caller names (run as a child only).
TEST(DataFolderOfATestProgram, Report) {
	const char* report = std::getenv("QUILL_REPORT_DATA_FOLDER");
	if (!report)
		GTEST_SKIP() << "run by the test below";
	std::ofstream(report) << Engine::Device::PersistentDataPath().string();
}

// The program run directly, as a developer runs it, over a user whose data folder is set.
TEST(DataFolderOfATestProgram, RunOutsideCTestItIsAFolderOfItsOwnNotTheUsersOne) {
	// The process id keeps runs that happen at the same time apart.
	const std::filesystem::path user = std::filesystem::temp_directory_path() / ("quill-user-" + std::to_string(::getpid()));
	const std::filesystem::path report = user.string() + ".txt";
	std::filesystem::remove_all(user);
	std::error_code error;
	const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
	// The child must not see QUILL_TEST_DATA_HOME, and both XDG_DATA_HOME and HOME point at the
	// pretend user, so a write to either place would show up there. The filter matters as well:
	// without it the child would run this test too and start a child of its own.
	const std::string command = "env -u QUILL_TEST_DATA_HOME XDG_DATA_HOME='" + user.string() + "' HOME='" +
	                            user.string() + "' QUILL_REPORT_DATA_FOLDER='" + report.string() + "' '" + program +
	                            "' --gtest_filter=DataFolderOfATestProgram.Report > /dev/null 2>&1";
	ASSERT_EQ(std::system(command.c_str()), 0);
	std::ifstream in(report);
	// The extra parentheses around the first argument keep this from being read as a function
	// declaration.
	const std::string folder((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::filesystem::remove(report);
	EXPECT_FALSE(folder.empty());
	// rfind with position 0 only tests the beginning, so this says that the folder does not start
	// with the user's path.
	EXPECT_NE(folder.rfind(user.string(), 0), 0u) << folder << " lies in the user's folder";
	EXPECT_FALSE(std::filesystem::exists(user)) << "nothing is written under the user's folder";
	std::filesystem::remove_all(user);
}

} // namespace
