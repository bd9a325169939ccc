/*
 * Launches the whole composed game and checks what only shows once all layers are joined: filled
 * slots, a quiet log, theme switching and handlers removed at teardown. Each launch runs inside
 * InChild, which hands its findings back as JSON, and the expectations are then checked on that
 * JSON outside the child. Singletons such as the event bus and the theme manager are therefore
 * read inside the child, where the launch changed them.
 */
#include "Launch.h"
#include "app/HomePage.h"
#include "app/UIController.h"
#include "app/hooks/HookCheck.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/ThemeManager.h"
#include "online/social/FacebookAccount.h"
#include "platform/device/AtomicFile.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

class CompositionTest : public QuillTest::LaunchTest {
protected:
	CompositionTest() : LaunchTest("quill-composition-") {}
};

TEST_F(CompositionTest, TheComposedSceneFillsEveryCrossLayerSlot) {
	Json seen = InChild([&] {
		Launch launch(folder);
		// The slots are checked in two ways: by asking HookCheck directly and by looking for the
		// line logged about empty ones.
		return Json{{"empty", HookCheck::EmptySlots()},
		            {"reported", launch.Logged("The composition left these slots empty")}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["empty"].empty()) << seen["empty"].dump();
	EXPECT_FALSE(seen["reported"].get<bool>());
}

// Both launches share one folder, so the second starts from what the first saved and covers the
// loading path as well as the fresh start.
TEST_F(CompositionTest, AFirstAndASecondLaunchOnAFreshFolderLogNothingOutsideTheAllowList) {
	auto run = [&] {
		return InChild([&] {
			Launch launch(folder);
			const bool home = launch.RunUntilHome();
			launch.Settle(6);
			// The pause comes before the log and the folder are read, so problems logged while
			// saving count too and the save has been asked for.
			launch.Pause();
			// The pause's save, once the writer has put it in place.
			Engine::FinishWritesInOrder();
			std::vector<std::string> unexpected;
			for (const std::string& line : launch.Problems())
				if (!QuillTest::AllowedProblem(line))
					unexpected.push_back(line);
			// The themes entry looks for a log line giving the total number of themes as 4, so a
			// change in the size of the catalogue has to be made here too.
			return Json{{"home", home},
			            {"unexpected", unexpected},
			            {"themes", launch.Logged("主题总数:4")},
			            {"saved", std::filesystem::exists(folder / "save")},
			            {"analytics", std::filesystem::exists(folder / "analytics.jsonl")}};
		});
	};
	// A braced list is evaluated from left to right, so the first launch has ended before the
	// second begins.
	for (const Json& seen : {run(), run()}) {
		// Comes first because a child that died has none of the other keys, and looking up a
		// missing key in a const Json is undefined.
		ASSERT_FALSE(seen.contains("died")) << seen.dump();
		EXPECT_TRUE(seen["home"].get<bool>());
		EXPECT_TRUE(seen["unexpected"].empty()) << seen["unexpected"].dump(2);
		EXPECT_TRUE(seen["themes"].get<bool>()) << "the shipped catalogue holds four themes";
		EXPECT_TRUE(seen["saved"].get<bool>());
		EXPECT_TRUE(seen["analytics"].get<bool>());
	}
}

TEST_F(CompositionTest, AThemeSwitchRestylesHomeTheTopBarAndThePopups) {
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1);
		// Gives an empty name when the object, its Image or its sprite is missing, so the name
		// checks below fail with a message instead of the child crashing.
		auto sprite = [](Engine::GameObject* object) {
			const Engine::Image* image = object ? object->GetComponent<Engine::Image>() : nullptr;
			return image && image->sprite() ? image->sprite()->name() : std::string();
		};
		auto looks = [&] {
			// The cast is unchecked: the home page must be the first screen in the manager's list.
			auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->screens.front());
			auto* settings = Pelkan::PopupManager::Instance()->GetPopupById("SettingPopup");
			return Json{{"topBar", sprite(UIController::Instance()->topContainer)},
			            {"play", sprite(home->playButton->gameObject())},
			            {"popup", sprite(settings->animContainer->gameObject())}};
		};
		// Holds copies of the sprite names, so the switch that follows cannot alter them.
		const Json before = looks();
		ThemeManager::Instance()->SetActiveTheme("Harbour", false);
		launch.Settle(0.5);
		return Json{{"before", before}, {"after", looks()}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	// The names are searched for a part, so whatever else a sprite's name carries does not matter.
	EXPECT_NE(seen["before"]["topBar"].get<std::string>().find("Meadow_TopBar"), std::string::npos) << seen.dump();
	EXPECT_NE(seen["after"]["topBar"].get<std::string>().find("Harbour_TopBar"), std::string::npos) << seen.dump();
	EXPECT_NE(seen["after"]["play"].get<std::string>().find("Harbour_ButtonPrimary"), std::string::npos);
	EXPECT_NE(seen["after"]["popup"].get<std::string>().find("Common_Panel"), std::string::npos);
}

// The bus and the social account live for the whole process; pages that hang handlers on them must take
// them off when they go, or the next event calls into a destroyed object.
TEST_F(CompositionTest, TearingTheSceneDownLeavesNoHandlerOfItsPagesBehind) {
	Json seen = InChild([&] {
		auto& bus = Pelkan::EventManager::Instance();
		auto& facebook = Pelkan::FacebookAccount::Instance();
		// The counts are turned into int so that the differences taken below are signed and a drop
		// would show as a negative number instead of wrapping round.
		auto count = [&bus](const char* id) { return static_cast<int>(bus.HandlerCount(id)); };
		// These three may already have handlers before a launch, so their counts are taken first
		// and only the growth is judged: 1 before and 2 after gives 1. The other events are
		// expected to end at exactly zero.
		const int loginSuccess = static_cast<int>(facebook.OnLoginSuccess.Count());
		const int loginFailed = static_cast<int>(facebook.OnLoginFailed.Count());
		const int levelCompleted = count("LevelCompelted");
		{
			// The inner block destroys the launch, and the scene with it, before the handlers are
			// counted again; counted inside the block, those of living pages would be included.
			Launch launch(folder);
			launch.RunUntilHome();
			launch.Settle(1);
		}
		return Json{{"synchronized", count("SynchronizedData")},
		            {"internetTime", count("GetInternetTimeScucess")},
		            {"dailyPuzzle", count("DailyPuzzleInitialSuccess")},
		            {"levelCompleted", count("LevelCompelted") - levelCompleted},
		            {"loginFailed", static_cast<int>(facebook.OnLoginFailed.Count()) - loginFailed},
		            {"loginSuccess", static_cast<int>(facebook.OnLoginSuccess.Count()) - loginSuccess}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["synchronized"], 0) << seen.dump();
	EXPECT_EQ(seen["internetTime"], 0);
	EXPECT_EQ(seen["dailyPuzzle"], 0);
	EXPECT_EQ(seen["loginFailed"], 0);
	// The start-up driver's own login handler is a plain function and may stay.
	EXPECT_LE(seen["loginSuccess"], 1);
	EXPECT_LE(seen["levelCompleted"], 1) << "only the profile context's handler, which lives for the run";
}

} // namespace
} // namespace Gridwell
