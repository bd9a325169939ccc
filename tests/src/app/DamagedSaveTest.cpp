// Whole launches over save files a player's disk or a careless edit could leave: the game reaches
// Home, says what it could not read, keeps the damaged bytes, and never resets a profile it could read.
#include "Launch.h"
#include "data/profile/UserInfo.h"
#include "data/save/FileHelper.h"
#include "data/save/SecurityHelper.h"
#include "platform/device/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;
namespace fs = std::filesystem;
using Pelkan::Tools::SecurityHelper;

// Builds one good save through a real launch, damages it in a different way per case, and launches
// again over each result to see what is loaded, logged and kept. The fixture supplies the
// enciphering, so a case can put chosen text into a file the game still deciphers. Launches run
// inside InChild, while the parent prepares the folder before each one and inspects the files left
// behind. The first launch must come first, since every case is cut or edited from the document it
// saved.
class DamagedSaveTest : public QuillTest::LaunchTest {
protected:
	DamagedSaveTest() : LaunchTest("quill-damaged-") {}

	// The keys are set on the class rather than passed in, so they are switched to the given one
	// for this one encryption and put back to the defaults afterwards. Without the second
	// Configure, "otherkey" would stay set for the reads of the save later in the test.
	static std::string Enciphered(const std::string& text, const std::string& key = "kqvm_rt3") {
		SecurityHelper::Keys keys;
		keys.desKey = key;
		SecurityHelper::Configure(keys);
		Engine::Bytes bytes = SecurityHelper::DesEncrypt(Engine::Bytes(text.begin(), text.end()));
		SecurityHelper::Configure(SecurityHelper::Keys{});
		return std::string(bytes.begin(), bytes.end());
	}
};

TEST_F(DamagedSaveTest, EveryDamagedSaveIsKeptAndSaidAndAReadableCopyIsNeverReset) {
	// A played profile: level 42, 777 coins, saved at quit.
	Json played = InChild([&] {
		Launch launch(folder);
		const bool home = launch.RunUntilHome();
		UserInfo::Instance().SetPassedLevel(42);
		UserInfo::Instance().SetCoins(777);
		launch.Pause();
		return Json{{"home", home}};
	});
	ASSERT_TRUE(played["home"].get<bool>()) << played.dump();
	std::string document;
	// Only the parent reads the file; in a child the document stays empty, so this assertion would
	// fail there.
	if (!QuillTest::InChildProcess()) {
		document = Pelkan::Tools::FileHelper::ReadBinary(folder / "save", true).value_or("");
		ASSERT_NE(document.find("\"PassedLevel\":42"), std::string::npos) << document;
	}
	// Changes the first match only, and returns the document unchanged when there is none, so the
	// searched text must match the saved JSON exactly. The piggy bank case uses this to stay valid
	// JSON: "CurrentCoin":5 becomes "CurrentCoin":1e12,"WasCoin":5.
	auto replaced = [&](const std::string& from, const std::string& to) {
		std::string text = document;
		const size_t at = text.find(from);
		return at == std::string::npos ? text : text.replace(at, from.size(), to);
	};
	// A depth of 3 gives [[[]]], which is valid JSON, so only the nesting can be objected to.
	auto deep = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };

	// The state of the clear copy in prefs.json; with None that file is not written at all.
	enum class Copy { None, Good, Damaged };
	struct Case {
		// Two of these names are compared again below to tell a bad record from a bad file, so
		// renaming those cases changes what is expected of them.
		const char* name;
		std::function<std::string()> file; // the bytes of "save"
		Copy copy;
		bool readable;       // some copy still holds the profile
		const char* problem; // what the log must name
	};
	// The undamaged bytes, also used below to tell whether a case changed the file.
	const std::string enciphered = Enciphered(document);
	// DES works in blocks of 8 bytes, hence two cuts: for 1000 bytes the first keeps 500, which
	// ends inside a block, and the second keeps 1000 / 16 * 8 = 496, exactly 62 blocks.
	const Case cases[] = {
	    {"cut short", [&] { return enciphered.substr(0, enciphered.size() / 2); }, Copy::None, false,
	     "The saved game could not be read"},
	    {"cut at a block", [&] { return enciphered.substr(0, enciphered.size() / 16 * 8); }, Copy::None, false,
	     "The saved game could not be read"},
	    {"another key", [&] { return Enciphered(document, "otherkey"); }, Copy::None, false,
	     "The saved game could not be read"},
	    {"a JSON array", [&] { return Enciphered("[" + document + "]"); }, Copy::None, false, "not a JSON object"},
	    {"one bad UTF-8 byte", [&] { return Enciphered(replaced("\"PassedLevel\"", "\"Passed\xffLevel\"")); },
	     Copy::None, false, "The saved game could not be read"},
	    {"UserInfo of the wrong type", [&] { return Enciphered(R"({"UserInfo":"level 42"})"); }, Copy::None, false,
	     "the record UserInfo is not a JSON object"},
	    {"nested 90,000 deep",
	     [&] { return Enciphered(replaced("\"OtherInfo\":{", "\"OtherInfo\":{\"x\":" + deep(90000) + ",")); },
	     Copy::None, false, "nested deeper than"},
	    {"cut short, good clear copy", [&] { return enciphered.substr(0, 40); }, Copy::Good, true,
	     "the other copy was loaded"},
	    {"cut short, damaged clear copy", [&] { return enciphered.substr(0, 40); }, Copy::Damaged, false,
	     "Game_Full_Data.unreadable"},
	    {"good file, damaged clear copy", [&] { return enciphered; }, Copy::Damaged, true, "从文件加载存档数据成功"},
	    {"quests nested deep",
	     [&] { return Enciphered(replaced("\"Quests\":\"[]\"", "\"Quests\":\"" + deep(90000) + "\"")); }, Copy::None,
	     true, "解析任务数据"},
	    {"piggy bank coins out of range",
	     [&] { return Enciphered(replaced("\"CurrentCoin\":", "\"CurrentCoin\":1e12,\"WasCoin\":")); }, Copy::None, true,
	     "[PiggyBankManager] CurrentCoin of"},
	};
	for (const Case& c : cases) {
		std::string damaged;
		if (!QuillTest::InChildProcess()) {
			// A save.unreadable left by the previous case would otherwise be taken for this one's.
			fs::remove_all(folder);
			fs::create_directories(folder);
			damaged = c.file();
			ASSERT_TRUE(Engine::WriteFileAtomic(folder / "save", damaged));
			if (c.copy != Copy::None) {
				// Dropping the last three bytes loses the closing brace, so the damaged copy no
				// longer parses.
				const std::string copy = c.copy == Copy::Good ? document : document.substr(0, document.size() - 3);
				ASSERT_TRUE(Engine::WriteFileAtomic(folder / "prefs.json", Json{{"Game_Full_Data", copy}}.dump()));
			}
		}
		Json seen = InChild([&] {
			Launch launch(folder);
			const bool home = launch.RunUntilHome();
			// Collected before Pause, so the values are those the load produced.
			Json answer{{"home", home},
			            {"level", UserInfo::Instance().PassedLevel()},
			            {"coins", UserInfo::Instance().Coins()},
			            {"named", launch.Logged(c.problem)},
			            {"reset", launch.Logged("the profile was reset")}};
			launch.Pause();
			return answer;
		});
		SCOPED_TRACE(c.name);
		EXPECT_TRUE(seen["home"].get<bool>()) << seen.dump();
		EXPECT_TRUE(seen["named"].get<bool>()) << seen.dump();
		// A reset is expected exactly when no copy could give the profile back.
		EXPECT_EQ(seen["reset"].get<bool>(), !c.readable) << seen.dump();
		if (c.readable) {
			EXPECT_EQ(seen["level"], 42) << seen.dump();
			EXPECT_EQ(seen["coins"], 777) << seen.dump();
		} else {
			EXPECT_EQ(seen["level"], 0) << seen.dump();
		}
		// A record's bad value is refused on its own; the file itself is read.
		const bool fileDamaged = damaged != enciphered && std::string(c.name) != "quests nested deep" &&
		                         std::string(c.name) != "piggy bank coins out of range";
		const std::optional<std::string> kept = Engine::ReadFile(folder / "save.unreadable");
		EXPECT_EQ(kept.has_value(), fileDamaged);
		if (fileDamaged && kept) {
			EXPECT_TRUE(*kept == damaged) << "the kept file is the damaged one, byte for byte";
		}
		// The clear copy is read, and so kept when damaged, only when the file fails.
		EXPECT_EQ(fs::exists(folder / "Game_Full_Data.unreadable"), c.copy == Copy::Damaged && fileDamaged);
		// The session after the load was saved, beside the kept file.
		const std::string saved = Pelkan::Tools::FileHelper::ReadBinary(folder / "save", true).value_or("");
		// For a lost profile the new save holds level 0, which shows that the fresh session was
		// written over the damaged file.
		EXPECT_NE(saved.find(c.readable ? "\"PassedLevel\":42" : "\"PassedLevel\":0"), std::string::npos);
	}
}

} // namespace
} // namespace Gridwell
