// Launches over resources whose level files are missing or hold a level without words: LEVEL says why in
// one line and a toast, and the player stays on a Home that goes on answering.
#include "Launch.h"
#include "PlayKit.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "platform/device/AtomicFile.h"
#include "platform/scene/GameObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;
namespace fs = std::filesystem;

class LevelFilesPlayTest : public QuillTest::LaunchTest {
protected:
	LevelFilesPlayTest() : LaunchTest("quill-level-files-") {}

	// The game's resources in the folder, every entry linked but the normal levels: none at all when no
	// chapter is given, else that one first chapter beside the shipped daily, quotes and backup levels.
	static fs::path ResourcesWith(const fs::path& made, const std::optional<std::string>& firstChapter) {
		const char* env = std::getenv("QUILLMOOR_RESOURCES");
		const fs::path shipped = fs::absolute(env ? env : "resources");
		fs::remove_all(made);
		fs::create_directories(made);
		for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
			if (entry.path().filename() != "LevelFiles")
				fs::create_directory_symlink(entry.path(), made / entry.path().filename());
		if (firstChapter) {
			fs::create_directories(made / "LevelFiles");
			for (const char* kept : {"DailyChallenge", "Quotes", "Backup"})
				fs::create_directory_symlink(shipped / "LevelFiles" / kept, made / "LevelFiles" / kept);
			Engine::WriteFileAtomic(made / "LevelFiles" / "Word_1.json", *firstChapter);
		}
		return made;
	}

	static size_t Count(const Launch& launch, const std::string& text) {
		size_t count = 0;
		for (const std::string& line : launch.Lines())
			count += line.find(text) != std::string::npos;
		return count;
	}
};

TEST_F(LevelFilesPlayTest, LevelSaysWhyItOpensNothingAndHomeGoesOnAnswering) {
	// Level 2 is a sound one: only level 1, the next level of a new player, is without words.
	const std::string level2 = R"({"m":2,"q":"VEHICLES","r":["BIKE","TANK","TAXI"]})";
	struct Case {
		const char* name;
		std::optional<std::string> firstChapter;
		const char* why;
		const char* toast;
	} cases[] = {
	    {"no level files", std::nullopt, "No level to play: the level files are missing", "Levels could not be loaded"},
	    {"an empty word list", R"([{"a":"Vehicles","l":[{"m":1,"q":"VEHICLES","r":[]},)" + level2 + "]}]",
	     "Level 1 has no words to find", "This level cannot be played"},
	    {"every word refused", R"([{"a":"Vehicles","l":[{"m":1,"q":"VEHICLES","r":["🚗🚕","🚙🚌"]},)" + level2 + "]}]",
	     "Level 1 has no words to find", "This level cannot be played"},
	};
	for (const Case& each : cases) {
		SCOPED_TRACE(each.name);
		Json seen = InChild([&] {
			const fs::path data = folder / each.name;
			fs::create_directories(data);
			::setenv("QUILLMOOR_RESOURCES", ResourcesWith(folder / "resources", each.firstChapter).c_str(), 1);
			Launch::Options options;
			options.width = 540;
			options.height = 960;
			Launch launch(data, options);
			Json answer{{"home", launch.RunUntilHome()}};
			launch.Settle(1.5);
			QuillTest::TakeToast();
			Json taps = Json::array();
			for (int tap = 0; tap < 2; ++tap) {
				launch.Tap(QuillTest::Home()->playButton->gameObject());
				// A refused level goes back to Home, which brings its play button in again.
				launch.Settle(1.5);
				if (tap == 1)
					answer["shot"] =
					    QuillTest::Shoot(launch, QuillTest::KeptShot("quill-level-files", std::string(each.name) + ".png"));
				taps.push_back({{"screen", launch.CurrentScreen()}, {"toast", QuillTest::TakeToast()}});
			}
			answer["taps"] = taps;
			answer["why"] = Count(launch, each.why);
			answer["waiting"] = Count(launch, "Toast Message:Loading levels ...");
			return answer;
		});
		ASSERT_FALSE(seen.contains("died")) << seen.dump();
		EXPECT_TRUE(seen["home"].get<bool>());
		for (const Json& tap : seen["taps"]) {
			EXPECT_EQ(tap["screen"], "Home") << seen.dump();
			EXPECT_EQ(tap["toast"], each.toast) << seen.dump();
		}
		EXPECT_EQ(seen["why"], 2) << "one line for each tap: " << seen.dump();
		EXPECT_EQ(seen["waiting"], 0) << "nothing waits for levels that will not come";
		EXPECT_TRUE(seen["shot"].get<bool>());
	}
}

} // namespace
} // namespace Gridwell
