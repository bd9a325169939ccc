/*
 * Checks that a score saved in one launch is shown by the top bar in the next. The two launches
 * share only the fixture's folder: the first sets 57 and saves, the second starts, settles half a
 * second and reads the label, so the number can reach it only through the save.
 */
#include "Launch.h"
#include "PlayKit.h"
#include "app/UIController.h"
#include "core/themes/KvText.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "economy/rewards/ScoreButton.h"
#include "platform/scene/GameObject.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

class CountersPlayTest : public QuillTest::LaunchTest {
protected:
	CountersPlayTest() : LaunchTest("quill-counters-") {}
};

// Gives a fixed text when a link of the chain is missing, so the failed comparison names the
// cause.
std::string TopBarScore() {
	Engine::GameObject* top = UIController::Instance()->topContainer;
	Engine::GameObject* button = top ? top->Find("ScoreButton") : nullptr;
	auto* score = button ? button->GetComponent<ScoreButton>() : nullptr;
	return score && score->scoreText ? score->scoreText->Text() : "no score button";
}

TEST_F(CountersPlayTest, TheTopBarShowsTheSavedScoreRightAfterALaunch) {
	Json first = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		UserInfo::Instance().SetGameScore(57);
		Pelkan::SaveManager::Instance().Save();
		return Json{{"score", UserInfo::Instance().GameScore()}};
	});
	ASSERT_EQ(first["score"], 57) << first.dump();
	Json again = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(0.5);
		return Json{{"shown", TopBarScore()}};
	});
	EXPECT_EQ(again["shown"], "57");
}

} // namespace
} // namespace Gridwell
