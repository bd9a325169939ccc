#include "Launch.h"
#include "PlayKit.h"
#include "ScreenCheck.h"
#include "app/HomePage.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/ThemeManager.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "platform/scene/GameObject.h"
#include "platform/sdk/AdSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

struct Window {
	int width;
	int height;
};

std::string NameOf(const Window& window) {
	return std::to_string(window.width) + "x" + std::to_string(window.height);
}

const char* const THEMES[] = {"Meadow", "Harbour", "Ember", "Lilac"};

// A profile as the game saves it; the first launch plays the loading and writes it.
struct Profile {
	int passed = 0;
	bool removeAds = false;
};

// Every screen state checked at each window shape (in the first theme) and, at the phone's shape, in each
// shipped theme; the findings of a state are printed at most eight at a time.
class ScreenAudit : public QuillTest::LaunchTest, public testing::WithParamInterface<Window> {
protected:
	ScreenAudit() : LaunchTest("quill-audit-") {}

	void Seed(const Profile& profile) {
		Json seeded = InChild([&] {
			Launch launch(folder, Launch::Options{.width = 540, .height = 960});
			QuillTest::RunUntilProfileLoaded(launch);
			UserInfo& user = UserInfo::Instance();
			for (int frame = 0; frame < 60 && user.PassedLevel() != profile.passed; ++frame) {
				user.SetPassedLevel(profile.passed);
				launch.Frame();
			}
			user.SetRemoveAds(profile.removeAds);
			QuillTest::SkipHomeGuides();
			QuillTest::SkipDailyChests();
			launch.RunUntilHome();
			Pelkan::SaveManager::Instance().Save();
			return Json{{"passed", user.PassedLevel()}};
		});
		ASSERT_EQ(seeded["passed"], profile.passed) << seeded.dump();
	}

	// Runs a launch at the window in the theme, hands it to the body to reach and check states, and
	// reports what the body found: {"state": findings}.
	void Audit(const Window& window, const std::string& theme,
	           const std::function<void(Launch&, Json&)>& body) {
		Json seen = InChild([&] {
			Launch::Options options{.width = window.width, .height = window.height};
			options.beforeCompose = [] { Engine::AdSdk::Instance().UseManualClock(true); };
			Launch launch(folder, options);
			launch.RunUntilHome();
			QuillTest::AdvanceAds(launch, 0.2);
			QuillTest::AdvanceAds(launch, 2);
			if (theme != THEMES[0])
				ThemeManager::Instance()->SetActiveTheme(theme, false);
			launch.Settle(1);
			Json states = Json::object();
			body(launch, states);
			return Json{{"states", states}};
		});
		const std::string where = NameOf(window) + " " + theme;
		ASSERT_FALSE(seen.contains("died")) << where << " " << seen.dump();
		for (const auto& [state, findings] : seen["states"].items()) {
			if (findings.empty())
				continue;
			std::string shown;
			for (size_t i = 0; i < findings.size() && i < 8; ++i)
				shown += "\n  " + findings[i]["check"].get<std::string>() + " | " +
				         findings[i]["path"].get<std::string>() + " | " + findings[i]["figure"].get<std::string>();
			ADD_FAILURE() << state << " at " << where << ": " << findings.size() << " findings" << shown;
		}
	}

	// In the window's run and, at 540x960, in every other theme.
	void AuditThemed(const std::function<void(Launch&, Json&)>& body) {
		Audit(GetParam(), THEMES[0], body);
		if (GetParam().width == 540 && GetParam().height == 960)
			for (size_t i = 1; i < std::size(THEMES); ++i)
				Audit(GetParam(), THEMES[i], body);
	}
};

// The findings of what shows now; with $QUILL_SHOT_DIR set, a screenshot of it is kept there too.
void Check(Launch& launch, Json& states, const std::string& state) {
	states[state] = QuillTest::CheckScreen(launch);
	if (std::getenv("QUILL_SHOT_DIR")) {
		const auto& options = launch.App().GetOptions();
		std::string name = state + "-" + std::to_string(options.windowWidth) + "x" +
		                   std::to_string(options.windowHeight) + "-" + ThemeManager::Instance()->ActiveThemeId + ".png";
		std::replace(name.begin(), name.end(), ' ', '-');
		QuillTest::Shoot(launch, std::filesystem::temp_directory_path() / name);
	}
}

TEST_P(ScreenAudit, HomeOnAFreshProfile) {
	AuditThemed([](Launch& launch, Json& states) { Check(launch, states, "home fresh"); });
}

TEST_P(ScreenAudit, HomeOnAMidProfile) {
	Seed({.passed = 40});
	AuditThemed([](Launch& launch, Json& states) { Check(launch, states, "home mid"); });
}

TEST_P(ScreenAudit, HomeOnALateProfile) {
	Seed({.passed = 2484});
	AuditThemed([](Launch& launch, Json& states) { Check(launch, states, "home late"); });
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenAudit,
                         testing::Values(Window{540, 960}, Window{540, 1200}, Window{1080, 1920}, Window{800, 600},
                                         Window{960, 540}),
                         [](const testing::TestParamInfo<Window>& info) { return "w" + NameOf(info.param); });

} // namespace
} // namespace Gridwell
