/*
 * Plays reward collections in a running game and checks what the player, the save and the cloud
 * get from them. Each test body runs its game inside InChild and returns one Json of readings,
 * which the assertions outside then compare, after first checking that the child did not report
 * "died". Rewards builds the request, PopupManager shows it in the collection popup, and the loops
 * step single frames to watch icons, texts, sounds and the moment of closing. Readings that must
 * hold at once are taken straight after Show, before a frame runs. Coins are compared as
 * differences from a balance read beforehand.
 */
#include "CloudPlay.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "app/ServiceLoader.h"
#include "app/UIController.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/SoundManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "economy/rewards/CoinController.h"
#include "economy/rewards/IRewardCollection.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/view/GameViewHooks.h"
#include "play/words/ToolsContainerPopup.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

class RewardCollectionTest : public QuillTest::LaunchTest {
protected:
	RewardCollectionTest() : LaunchTest("quill-collect-") {}
};

// Runs the child's sounds on the silent mixer, which keeps the manual clock. A real mixer ends a clip in wall
// time, so a slow save between two plays could end and clean up the first before a frame samples it.
void SilentMixer() {
	// Must run before the Launch is built, because SDL reads the variable when audio is
	// initialised. The final 1 replaces a value that the environment already holds.
	setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
}

// Counts the clips started since it was made, by clip id, sampled every frame.
class SoundLog {
public:
	// Finds clips by looking for children of the sound manager's object named "sound_" plus the
	// clip id. A clip that starts and is removed between two calls is missed, so callers sample
	// after each frame they step.
	void Sample() {
		Pelkan::SoundManager* sounds = Pelkan::SoundManager::Instance();
		if (!sounds)
			return;
		for (Engine::GameObject* child : sounds->gameObject()->Children()) {
			const auto life = child->LifeToken().lock();
			if (child->Name().rfind("sound_", 0) != 0 || seen.count(life))
				continue;
			seen.insert(life);
			// Dropping the six characters of "sound_" leaves the id: "sound_coin_word" is counted
			// under "coin_word".
			++played[child->Name().substr(6)];
		}
	}
	int Count(const std::string& id) const {
		auto found = played.find(id);
		return found == played.end() ? 0 : found->second;
	}
	// Sampling first puts the clips that are already playing into seen, and only the counts are
	// cleared afterwards. A clip begun before Start is therefore not counted by a later Sample.
	void Start() {
		Sample();
		played.clear();
	}

private:
	// Clips are told apart by their life token, not by object address. Holding the shared pointer
	// keeps the token's address from being reused, so a new clip cannot pass for one already
	// counted.
	std::set<std::shared_ptr<const void>> seen;
	std::map<std::string, int> played;
};

ToolsContainerPopup* Collect() {
	return static_cast<ToolsContainerPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("ToolsContainerPopup"));
}

// A reward shown where Home's play button is.
std::shared_ptr<CollectRewardContext> Rewards(std::vector<std::pair<std::string, int>> rewards, bool withStart = true) {
	auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
	auto context = std::make_shared<CollectRewardContext>();
	context->Title = "Watching";
	context->SubTitle = "sub";
	context->Remark = "remark";
	for (const auto& [key, quantity] : rewards) {
		auto reward = std::make_shared<RewardEntity>();
		reward->RewardType = key;
		reward->RewardQuantity = quantity;
		// Without a start the reward keeps its default CollectAnimTrans, which is how the tests
		// reach the path that logs a null transform.
		if (withStart)
			reward->CollectAnimTrans = Engine::RectTransform::Of(home->playButton->gameObject());
		// Keyed by reward type, so a type listed twice would keep only its last quantity.
		context->Rewards[key] = reward;
	}
	return context;
}

// Counts the active icons directly under the key's container, each flag adding 0 or 1. It is a
// reading of one moment, so callers keep the highest value over many frames.
int FlyingIcons(const std::string& key) {
	Engine::GameObject* container = Collect()->rewardItems->GetContainer(key);
	int flying = 0;
	for (Engine::GameObject* icon : container->Children())
		flying += icon->ActiveSelf();
	return flying;
}

// The profile in the clear copy of the last save.
Json SavedProfile() {
	// The last argument turns parse exceptions off. Broken text gives a discarded value, which is
	// not an object and so ends in the null Json below.
	Json saved = Json::parse(Engine::PreferenceStore::GetString("Game_Full_Data", "{}"), nullptr, false);
	if (!saved.is_object() || !saved.contains("UserInfo"))
		return Json();
	// The record may be an object or a string that itself holds JSON, and the string needs a
	// second parse.
	const Json& record = saved["UserInfo"];
	return record.is_string() ? Json::parse(record.get<std::string>(), nullptr, false) : record;
}

TEST_F(RewardCollectionTest, ACollectionCreditsAndSavesAtOnceFliesItsIconsAndClosesAfterOnePointSevenSeconds) {
	const auto shot = folder / "collect.png";
	Json seen = InChild([&] {
		SilentMixer();
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(2);
		SoundLog sounds;
		// Started only after the home screen has settled, so clips from the start-up do not enter
		// the counts.
		sounds.Start();
		UserInfo& user = UserInfo::Instance();
		const int coins = user.Coins();
		Pelkan::PopupManager::Instance()->Show("ToolsContainerPopup",
		                                       Engine::MakeArgs(Rewards({{"Coin", 7}, {"Shuffle", 2}})));
		ToolsContainerPopup* popup = Collect();
		// No frame has run since Show, so these readings pass only if Show itself credits the
		// reward and writes the save.
		Json at0{{"coins", user.Coins() - coins},
		         {"shuffles", user.FreeToolsTimes()["Shuffle"]},
		         {"savedCoins", SavedProfile().value("Coins", -1) - coins}};
		Json counter = Json::array();
		Json shuffleCounter = Json::array();
		int maxCoinIcons = 0, maxShuffleIcons = 0;
		double closedAt = -1;
		// 150 frames are 2.5 s at 60 a second, which leaves time after the expected close: frame
		// 102 gives 102 / 60 = 1.7.
		for (int frame = 1; frame <= 150; ++frame) {
			launch.Frame();
			sounds.Sample();
			if (frame == 36) {
				launch.App().RequestScreenshot(shot.string());
			}
			maxCoinIcons = std::max(maxCoinIcons, FlyingIcons("Coin"));
			maxShuffleIcons = std::max(maxShuffleIcons, FlyingIcons("Shuffle"));
			// A text is added only when it differs from the last one, so the array lists the
			// values in the order shown, however many frames each stayed up.
			const std::string text = popup->_ContextDic[0].second.NumberText->text();
			if (counter.empty() || counter.back() != text)
				counter.push_back(text);
			const std::string tool = popup->_ContextDic[3].second.NumberText->text();
			if (shuffleCounter.empty() || shuffleCounter.back() != tool)
				shuffleCounter.push_back(tool);
			// Keeps the first inactive frame. If the popup never closes, -1 remains and fails the
			// check on the time.
			if (closedAt < 0 && !popup->IsActive)
				closedAt = frame / 60.0;
		}
		int rewards = 0;
		// Each matching event adds 1. The request holds two kinds of reward, yet one event is
		// expected for the whole collection.
		for (const auto& event : launch.Events())
			rewards += event["category"] == 22;
		return Json{{"at0", at0},
		            {"before", coins},
		            {"counter", counter},
		            {"shuffleCounter", shuffleCounter},
		            {"coinIcons", maxCoinIcons},
		            {"shuffleIcons", maxShuffleIcons},
		            {"closedAt", closedAt},
		            {"collectCoins", sounds.Count("collect_coins")},
		            {"coinWords", sounds.Count("coin_word")},
		            {"collectTool", sounds.Count("collect_tool")},
		            {"topCounter", UIController::Instance()->coinController->coinsText->text()},
		            {"rewardEvents", rewards},
		            {"toolButtonTold", launch.Logged("更新免费使用道具Shuffle次数,剩余2次")},
		            {"shot", launch.App().LastScreenshotWritten()}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["at0"]["coins"], 7);
	EXPECT_EQ(seen["at0"]["shuffles"], 2);
	EXPECT_EQ(seen["at0"]["savedCoins"], 7) << "saved with the credit: a kill now keeps the reward";
	const int before = seen["before"];
	auto text = [](int value) { return std::to_string(value); };
	// Seven counts in five steps of one, then the balance; two counts one by one.
	EXPECT_EQ(seen["counter"], (Json{text(before), text(before + 1), text(before + 2), text(before + 3),
	                                 text(before + 4), text(before + 5), text(before + 7)}));
	// The extra parentheses keep the commas in the braced list from splitting the macro's
	// arguments.
	EXPECT_EQ(seen["shuffleCounter"], (Json{"0", "1", "2"}));
	// The number of icons need not equal the quantity: seven coins fly as nine icons, while two
	// shuffles fly as two.
	EXPECT_EQ(seen["coinIcons"], 9);
	EXPECT_EQ(seen["shuffleIcons"], 2);
	// The tolerance of 0.05 s is three frames.
	EXPECT_NEAR(seen["closedAt"].get<double>(), 1.7, 0.05);
	EXPECT_EQ(seen["collectCoins"], 1);
	EXPECT_EQ(seen["coinWords"], 3);
	EXPECT_EQ(seen["collectTool"], 1);
	EXPECT_EQ(seen["topCounter"], text(before + 7));
	EXPECT_EQ(seen["rewardEvents"], 1);
	EXPECT_TRUE(seen["toolButtonTold"].get<bool>()) << "the game view hears the new free count";
	ASSERT_TRUE(seen["shot"].get<bool>());
	// Keeps the picture only when the variable names a folder. The assertion before it ends the
	// test first if no screenshot was written, so the copy has a source.
	if (const char* dir = std::getenv("QUILL_SHOT_DIR"))
		fs::copy_file(shot, fs::path(dir) / shot.filename(), fs::copy_options::overwrite_existing);
}

TEST_F(RewardCollectionTest, SoundsFollowTheKindsAndKeysWithoutASlotOrAStartStillCloseAndSave) {
	// The four numbers are expectations: how often each of the three clips starts, and how many
	// coins are gained.
	struct Case {
		const char* name;
		std::vector<std::pair<std::string, int>> rewards;
		bool withStart;
		int collectCoins, coinWords, collectTool, coins;
	};
	// The coin word follows the quantity only up to a point: two coins give two words, while five
	// give three, as seven do in the test above. The tool clip is expected once for a request with
	// any other kind, even beside coins.
	const Case cases[] = {
	    {"coins only", {{"Coin", 2}}, true, 1, 2, 0, 2},
	    {"tools only, one of none", {{"Search", 1}, {"LettersHint", 0}}, true, 0, 0, 1, 0},
	    {"a bee and coins without a start", {{"Bee", 3}, {"Coin", 5}}, false, 1, 3, 1, 5},
	    {"a theme alone", {{"Theme", 1}}, true, 0, 0, 1, 0},
	};
	Json seen = InChild([&] {
		SilentMixer();
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(2);
		Json rows = Json::object();
		for (const Case& c : cases) {
			SoundLog sounds;
			sounds.Start();
			UserInfo& user = UserInfo::Instance();
			// The cases share one launch and one profile, so the balances are read again for each.
			// Otherwise the third case would show 2 + 5 = 7 coins instead of 5.
			const int coins = user.Coins();
			const int searches = user.FreeToolsTimes()["Search"];
			Pelkan::PopupManager::Instance()->Show("ToolsContainerPopup",
			                                       Engine::MakeArgs(Rewards(c.rewards, c.withStart)));
			double closedAt = -1;
			// Runs well past the close at 1.7 s, so that the next case finds the popup free. A
			// request made while it is open takes the direct path, without icons.
			for (int frame = 1; frame <= 150; ++frame) {
				launch.Frame();
				sounds.Sample();
				if (closedAt < 0 && !Collect()->IsActive)
					closedAt = frame / 60.0;
			}
			rows[c.name] = {{"closedAt", closedAt},
			                {"coins", user.Coins() - coins},
			                {"searches", user.FreeToolsTimes()["Search"] - searches},
			                {"savedCoins", SavedProfile().value("Coins", -1) - coins},
			                {"collectCoins", sounds.Count("collect_coins")},
			                {"coinWords", sounds.Count("coin_word")},
			                {"collectTool", sounds.Count("collect_tool")}};
		}
		return Json{{"rows", rows}, {"nullStart", launch.Logged("Coin Transform Is Null")}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	for (const Case& c : cases) {
		const Json& row = seen["rows"][c.name];
		EXPECT_NEAR(row["closedAt"].get<double>(), 1.7, 0.05) << c.name;
		EXPECT_EQ(row["coins"], c.coins) << c.name;
		EXPECT_EQ(row["savedCoins"], c.coins) << c.name;
		EXPECT_EQ(row["collectCoins"], c.collectCoins) << c.name;
		EXPECT_EQ(row["coinWords"], c.coinWords) << c.name;
		EXPECT_EQ(row["collectTool"], c.collectTool) << c.name;
	}
	EXPECT_EQ(seen["rows"]["tools only, one of none"]["searches"], 1);
	EXPECT_TRUE(seen["nullStart"].get<bool>());
}

TEST_F(RewardCollectionTest, ASecondRequestWhileOpenIsCreditedAndSavedAtOnceWithoutIcons) {
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(2);
		UserInfo& user = UserInfo::Instance();
		const int coins = user.Coins();
		auto* popups = Pelkan::PopupManager::Instance();
		popups->Show("ToolsContainerPopup", Engine::MakeArgs(Rewards({{"Coin", 5}})));
		// Half a second in, the first collection is still open, since it takes 1.7 s. The second
		// request below depends on that.
		launch.Settle(0.5);
		bool actionRan = false;
		// Declared as std::function<void()> so that MakeArgs receives that type and not the
		// lambda's own closure type.
		std::function<void()> action = [&actionRan] { actionRan = true; };
		SoundLog sounds;
		sounds.Start();
		popups->Show("ToolsContainerPopup", Engine::MakeArgs(Rewards({{"Coin", 10}, {"Shuffle", 1}}), action));
		sounds.Sample();
		// Read in the same step as the second Show. The 15 coins expected are the 5 of the open
		// collection plus the 10 credited directly.
		Json atOnce{{"coins", user.Coins() - coins},
		            {"shuffles", user.FreeToolsTimes()["Shuffle"]},
		            {"saved", SavedProfile().value("Coins", -1) - coins},
		            {"action", actionRan},
		            {"collectTool", sounds.Count("collect_tool")},
		            {"collectCoins", sounds.Count("collect_coins")},
		            {"warned", launch.Logged("弹窗无法展示,直接收集奖励")}};
		double closedAt = -1;
		for (int frame = 1; frame <= 120; ++frame) {
			launch.Frame();
			// The 0.5 s already settled is added so that the time counts from the first Show:
			// closing at frame 72 gives 0.5 + 1.2 = 1.7.
			if (closedAt < 0 && !Collect()->IsActive)
				closedAt = 0.5 + frame / 60.0;
		}
		int rewards = 0;
		for (const auto& event : launch.Events())
			rewards += event["category"] == 22;
		return Json{{"atOnce", atOnce}, {"closedAt", closedAt}, {"rewardEvents", rewards}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["atOnce"]["coins"], 15);
	EXPECT_EQ(seen["atOnce"]["shuffles"], 1);
	EXPECT_EQ(seen["atOnce"]["saved"], 15);
	EXPECT_TRUE(seen["atOnce"]["action"].get<bool>());
	EXPECT_EQ(seen["atOnce"]["collectTool"], 1);
	EXPECT_EQ(seen["atOnce"]["collectCoins"], 0);
	EXPECT_TRUE(seen["atOnce"]["warned"].get<bool>());
	EXPECT_NEAR(seen["closedAt"].get<double>(), 1.7, 0.05) << "the open collection goes on";
	EXPECT_EQ(seen["rewardEvents"], 1);
}

TEST_F(RewardCollectionTest, AFailureAfterTheCreditStillClosesSavesAndReports) {
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(2);
		UserInfo& user = UserInfo::Instance();
		const int coins = user.Coins();
		// The hook is shared by the whole process, so the current one is kept here and put back
		// after the loop.
		auto tools = GameViewHooks::SetFreeToolTimes;
		GameViewHooks::SetFreeToolTimes = [](const std::string&, int) { throw std::runtime_error("tool store gone"); };
		Pelkan::PopupManager::Instance()->Show("ToolsContainerPopup",
		                                       Engine::MakeArgs(Rewards({{"Coin", 5}, {"Shuffle", 1}})));
		// Reached only if Show returns normally in spite of the throwing hook. No frame has run
		// yet, so the save has to come from Show itself.
		const int savedAtOnce = SavedProfile().value("Coins", -1) - coins;
		double closedAt = -1;
		for (int frame = 1; frame <= 120; ++frame) {
			launch.Frame();
			if (closedAt < 0 && !Collect()->IsActive)
				closedAt = frame / 60.0;
		}
		GameViewHooks::SetFreeToolTimes = tools;
		return Json{{"savedAtOnce", savedAtOnce},
		            {"closedAt", closedAt},
		            {"reported", launch.Logged("收集奖励,")},
		            {"warned", launch.Logged("没有完成数据检查,无法同步数据到云端")}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["savedAtOnce"], 5);
	// Also rules out the -1 that stands for a popup that never closed.
	EXPECT_GT(seen["closedAt"].get<double>(), 0);
	EXPECT_LT(seen["closedAt"].get<double>(), 1) << "closes without waiting for flights that never started";
	EXPECT_TRUE(seen["reported"].get<bool>());
	EXPECT_TRUE(seen["warned"].get<bool>()) << "the cloud rule still runs";
}

// The whole game against the local cloud stand-in, which answers the start-up's check or fails it.
TEST_F(RewardCollectionTest, TheCloudGetsTheGameDataOnlyOnceTheProfileWasChecked) {
	// The certificate is packaged only outside the child process, and the child then picks it up
	// from the package folder.
	if (!QuillTest::InChildProcess()) {
		QuillTest::PackageCertificate(folder / "package");
	}
	for (bool failing : {false, true}) {
		Json seen = InChild([&] {
			// Declared before the launch and so destroyed after it, which keeps the server there
			// for as long as the game may call it.
			TestCloudServer server;
			QuillTest::TrustPackagedCertificate(server, folder / "package");
			// With the database answering 500, the profile check of the start-up cannot succeed,
			// and the collection must then push nothing.
			if (failing)
				server.SetBehaviour(TestCloudServer::Service::Database, {.FailStatus = 500});
			Launch::Options options;
			options.packageFolder = (folder / "package").string();
			options.beforeCompose = [&server] { QuillTest::UseCloud(server); };
			// Each variant gets its own data folder, so the failing run does not start from the
			// profile the first one saved.
			Launch launch(folder / (failing ? "failing" : "data"), options);
			launch.RunUntilHome();
			launch.Settle(5);
			auto patches = [&server] { return QuillTest::DatabasePatches(server, "/UserInfo/player-1.json"); };
			// Counted after the start-up has settled, so its own writes to the profile are not
			// taken for the collection's push.
			const int before = patches();
			Pelkan::PopupManager::Instance()->Show("ToolsContainerPopup", Engine::MakeArgs(Rewards({{"Coin", 3}})));
			launch.Settle(2);
			launch.Settle(2);
			return Json{{"checked", UserInfo::Instance().CheckUserData()},
			            {"pushed", patches() - before},
			            {"warned", launch.Logged("没有完成数据检查,无法同步数据到云端")}};
		});
		ASSERT_FALSE(seen.contains("died")) << seen.dump();
		EXPECT_EQ(seen["checked"], !failing);
		EXPECT_EQ(seen["pushed"], failing ? 0 : 1) << failing;
		EXPECT_EQ(seen["warned"], failing) << failing;
	}
}

} // namespace
} // namespace Gridwell
