#include "Launch.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "app/ServiceLoader.h"
#include "app/UIController.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "core/themes/ThemeManager.h"
#include "data/hub/CommHelper.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "economy/rewards/CollectSingleRewardPopup.h"
#include "economy/store/PiggyBankManager.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/WallClock.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/AdSdk.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "play/game/ExtensionMethod.h"
#include "play/game/GameRecords.h"
#include "play/sources/ActiveLevel.h"
#include "progression/complete/LevelCompletePage.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

// Plays through the composed game from a level on the "Game" screen to the level-complete page and on, the
// completion being made the way the word-search view makes it.
class LevelCompletePlayTest : public QuillTest::LaunchTest {
protected:
	LevelCompletePlayTest() : LaunchTest("quill-complete-play-") {}
};

LevelCompletePage* Page() {
	return static_cast<LevelCompletePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("LevelCompletePage"));
}

// Home's play button, then the board of the next level.
void OpenGame(Launch& launch) {
	auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
	launch.Tap(home->playButton->gameObject());
	launch.Settle(1.5);
}

// What the view does when the last word is found: the level is completed and passed, "LevelCompelted" goes
// out, the copies of the hint and word list land in the page's container, and the page shows.
// A replay is a level completed before.
std::shared_ptr<LevelCompletedData> CompleteLikeTheView(bool replay, bool withWordList = true) {
	GameController& controller = *GameController::Instance();
	std::shared_ptr<ActiveLevel> level = controller.CurrentActiveLevel();
	if (replay)
		level->SetIsCompleted(true);
	const bool first = !level->IsCompleted();
	level->SetIsCompleted(true);
	if (first && controller.PassedLevel() < level->CurrentLevelNumber())
		controller.SetPassedLevel(level->CurrentLevelNumber());
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::LevelCompelted(), Engine::MakeArgs(level, first));
	Engine::GameObject* container = UIController::Instance()->levelCompletePageWordsContainer;
	if (withWordList) {
		ViewKit::Rect("HintCopy", container, {0.5f, 0}, {0, 370}, {1000, 70});
		ViewKit::Rect("WordListCopy", container, {0.5f, 0}, {0, 560}, {1000, 300})->AddComponent<Engine::CanvasGroup>();
	}
	auto data = std::make_shared<LevelCompletedData>();
	data->Level = level;
	data->IsFirstCompleted = first;
	data->FoundWords = level->levelData->Words;
	Pelkan::ScreenManager::Instance()->Show("LevelCompletePage", Engine::MakeArgs(data));
	return data;
}

// The page's bar sweeps measure the wall clock; here it follows the launch's manual clock.
void WallClockOnTheManualClock() {
	const Engine::DateTime origin = Engine::DateTime::UtcNow().AddSeconds(-Engine::Time::realtimeSinceStartup());
	Engine::WallClock::SetSource([origin] { return origin.AddSeconds(Engine::Time::realtimeSinceStartup()); });
}

// Seconds from now until the Next button shows and until it takes presses; -1 when it never did.
Json NextTimes(Launch& launch, double maxSeconds) {
	double shown = -1, interactable = -1;
	EdgeLightButton* next = Page()->playNextButton;
	for (int frame = 1; frame <= maxSeconds * 60 && interactable < 0; ++frame) {
		launch.Frame();
		if (shown < 0 && next->ActiveSelf())
			shown = frame / 60.0;
		if (interactable < 0 && next->ActiveSelf() && next->Interactable())
			interactable = frame / 60.0;
	}
	return Json{{"shown", shown}, {"interactable", interactable}};
}

// The page and the piggy bank log no error; their warnings are the expected ones of the play.
void ExpectNoPageErrors(const Json& problems) {
	for (const auto& line : problems) {
		const std::string text = line.get<std::string>();
		for (const char* tag : {"[ERROR][LevelCompletePage]", "[ERROR][PiggyBank", "[ERROR][RewardInCategory"})
			EXPECT_EQ(text.find(tag), std::string::npos) << text;
	}
}

TEST_F(LevelCompletePlayTest, AReplayShowsNextAfterItsWaitsAndNextSavesAndOpensTheFollowingLevel) {
	Json seen = InChild([&] {
		Launch launch(folder);
		WallClockOnTheManualClock();
		launch.RunUntilHome();
		UserInfo::Instance().SetRemoveAds(true);
		UserInfo::Instance().SetPassedLevel(3);
		launch.Settle(1);
		OpenGame(launch);
		const int played = GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber();
		CompleteLikeTheView(true);
		Json times = NextTimes(launch, 5);
		const std::string caption = Page()->playNextButton->Text();
		Engine::PreferenceStore::SetString("Game_Full_Data", "");
		launch.Tap(Page()->playNextButton->gameObject());
		// A second press in the same show changes nothing.
		Page()->PlayNext(false);
		launch.Settle(1);
		Engine::GameObject* container = UIController::Instance()->levelCompletePageWordsContainer;
		return Json{{"played", played},
		            {"times", times},
		            {"caption", caption},
		            {"screen", launch.CurrentScreen()},
		            {"level", GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber()},
		            {"saved", !Engine::PreferenceStore::GetString("Game_Full_Data", "").empty()},
		            {"rows", container->ChildCount()},
		            {"backgroundShown", container->GetChild(0)->ActiveSelf()},
		            {"cloudCheckAsked", launch.Logged("没有完成数据检查,无法同步数据到云端")},
		            {"problems", launch.Problems()}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	const int played = seen["played"];
	EXPECT_NEAR(seen["times"]["shown"].get<double>(), 1.1, 0.03) << seen["times"];
	EXPECT_NEAR(seen["times"]["interactable"].get<double>(), 1.8, 0.03) << seen["times"];
	EXPECT_EQ(seen["caption"], "LEVEL " + std::to_string(played + 1));
	EXPECT_EQ(seen["screen"], "Game");
	EXPECT_EQ(seen["level"], played + 1);
	EXPECT_TRUE(seen["saved"].get<bool>());
	EXPECT_EQ(seen["rows"], 1) << "only the page's own background stays";
	EXPECT_FALSE(seen["backgroundShown"].get<bool>());
	EXPECT_TRUE(seen["cloudCheckAsked"].get<bool>()) << "no cloud check in this run: a new one is asked for";
	ExpectNoPageErrors(seen["problems"]);
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// The ad SDK's rewarded unit loads on its manual clock.
void AdvanceAds(Launch& launch, double seconds) {
	Engine::AdSdk::Instance().Advance(seconds);
	for (int i = 0; i < 3; ++i)
		launch.Frame();
}

Engine::AdPanels* Panels() {
	Engine::Scene* scene = Engine::Scene::Active();
	return scene ? scene->FindObjectOfType<Engine::AdPanels>() : nullptr;
}

// Runs frames until the condition holds; false when the time ran out.
bool RunUntil(Launch& launch, double maxSeconds, const std::function<bool()>& condition) {
	for (int frame = 0; frame < maxSeconds * 60; ++frame) {
		if (condition())
			return true;
		launch.Frame();
	}
	return condition();
}

// A saved record of the clear copy of the last save; records may be stored as JSON text.
Json SavedRecord(const std::string& id) {
	Json saved = Json::parse(Engine::PreferenceStore::GetString("Game_Full_Data", "{}"), nullptr, false);
	if (!saved.is_object() || !saved.contains(id))
		return Json();
	const Json& record = saved[id];
	return record.is_string() ? Json::parse(record.get<std::string>(), nullptr, false) : record;
}

// The first level from 27 on that ends a category paying coins that may be doubled.
int CategoryEndWithCoins() {
	GameController& controller = *GameController::Instance();
	for (int number = 27; number < 400; ++number) {
		std::shared_ptr<LevelData> data = controller.GetLevelDataByLevelNum(number);
		if (data && data->IsLastLevelInCategory && data->CategoryNumber >= 3 && data->CategoryNumber % 4 >= 2)
			return number;
	}
	return 0;
}

CollectSingleRewardPopup* RewardPopup() {
	return static_cast<CollectSingleRewardPopup*>(
	    Pelkan::PopupManager::Instance()->GetPopupById("CollectSingleRewardPopup"));
}

class LevelCompleteRoadTest : public QuillTest::LaunchTest {
protected:
	LevelCompleteRoadTest() : LaunchTest("quill-complete-road-") {}
};

TEST_F(LevelCompleteRoadTest,
       ACategoryEndThatWinsAThemePaysSavesDoublesByAnAdAndNextPatchesTheCloudAndOpensTheNextLevel) {
	if (!QuillTest::InChildProcess()) {
		fs::create_directories(folder / "package" / "cloud");
		const auto certificate = QuillTest::TestCertificate::Make(ConfigHelper::Instance().CertificatePassword);
		Engine::WriteFileAtomic(folder / "package" / "fbi.p12",
		                        std::string(certificate.Pkcs12.begin(), certificate.Pkcs12.end()));
	}
	Json seen = InChild([&] {
		auto bytes = Engine::ReadFile(folder / "package" / "fbi.p12").value_or("");
		QuillTest::TestCertificate packaged{Engine::Bytes(bytes.begin(), bytes.end()),
		                                    ConfigHelper::Instance().CertificatePassword};
		TestCloudServer server;
		server.TrustCertificate(packaged, server.TokenUrl());
		Launch::Options options;
		options.packageFolder = (folder / "package").string();
		options.beforeCompose = [&server] {
			Engine::AdSdk::Instance().UseManualClock(true);
			ConfigHelper& config = ConfigHelper::Instance();
			config.FirebaseDatabaseUrl = server.DatabaseUrl();
			config.OAuthTokenUrl = server.TokenUrl();
			config.FireBaseServiceAccount = "game@quillmoor.test";
			ServiceLoader::AdvertiserIdSource = [] { return std::string("player-1"); };
		};
		Launch launch(folder / "data", options);
		WallClockOnTheManualClock();
		launch.RunUntilHome();
		AdvanceAds(launch, 0.2);
		AdvanceAds(launch, 2);
		launch.Settle(4);
		UserInfo& user = UserInfo::Instance();
		user.SetRemoveAds(true);
		const int level = CategoryEndWithCoins();
		GameController::Instance()->SetPassedLevel(level - 1);
		auto piggy = std::make_shared<ProductEntity>();
		piggy->Id = piggy->ProductId = "piggy_bank";
		piggy->Coins = 990;
		ConfigHelper::Instance().ProductList.push_back(piggy);
		ExtensionMethod::Start(PiggyBankManager::Instance());
		auto parameters = std::make_shared<GameParameters>();
		parameters->Data = GameController::Instance()->GetLevelDataByLevelNum(level);
		parameters->Source = "Home";
		Pelkan::ScreenManager::Instance()->Show("Game", Engine::MakeArgs(parameters));
		launch.Settle(1.5);
		if (GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber() != level)
			return Json{{"error", "the level did not open"}, {"level", level}};
		// The pending theme unlocks at this very level.
		std::shared_ptr<Theme> theme;
		for (const auto& candidate : ThemeManager::Instance()->Themes)
			if (ThemeManager::Instance()->IsLocked(*candidate))
				theme = candidate;
		if (!theme)
			return Json{{"error", "no locked theme"}};
		theme->StartLevel = level - 4;
		theme->UnlockLevel = level;
		user.SetThemeContext(ThemeContext{true, theme});
		const int coins = user.Coins();
		const int piggyCoins = PiggyBankManager::Instance().Context.CurrentCoin;
		auto patches = [&server] {
			int count = 0;
			for (const auto& request : server.RequestsTo(TestCloudServer::Service::Database))
				count += request.Method == "PATCH" && request.Path == "/UserInfo/player-1.json";
			return count;
		};
		const int patchesBefore = patches();

		CompleteLikeTheView(false);
		launch.Frame();
		// Paid and saved before any animation.
		Json paid{{"coins", user.Coins() - coins},
		          {"savedCoins", SavedRecord("UserInfo").value("Coins", 0) - coins},
		          {"savedPiggy", SavedRecord("PiggyBankManager").value("CurrentCoin", 0) - piggyCoins},
		          {"themeUnlocked", !ThemeManager::Instance()->IsLocked(*theme)}};

		CollectSingleRewardPopup* popup = RewardPopup();
		const bool offered = RunUntil(launch, 8, [popup] { return popup->doubleButton->ActiveSelf(); });
		launch.Tap(popup->doubleButton->gameObject());
		AdvanceAds(launch, 0);
		launch.Settle(Engine::AdPanels::REWARDED_SECONDS + 0.2);
		if (!Panels() || !Panels()->CloseButton())
			return Json{{"error", "no ad panel"},
			            {"offered", offered},
			            {"paid", paid},
			            {"adReady", CommHelper::EnabledShowRewardAd()}};
		launch.Tap(Panels()->CloseButton());
		AdvanceAds(launch, 0);
		Json doubled{{"coins", user.Coins() - coins},
		             {"savedCoins", SavedRecord("UserInfo").value("Coins", 0) - coins}};

		// The theme's reward follows the category's, and its claim applies the won theme.
		const bool themeOffered = RunUntil(launch, 10, [popup] {
			return popup->IsActive && popup->themeContainer->ActiveSelf() && popup->claimButton->ActiveSelf();
		});
		launch.Tap(popup->claimButton->gameObject());
		EdgeLightButton* next = Page()->playNextButton;
		const bool nextReady = RunUntil(launch, 8, [next] { return next->ActiveSelf() && next->Interactable(); });
		Json beforeNext{{"coins", user.Coins() - coins},
		                {"piggy", PiggyBankManager::Instance().Context.CurrentCoin - piggyCoins},
		                {"active", ThemeManager::Instance()->ActiveTheme() == theme}};
		launch.Tap(next->gameObject());
		launch.Settle(0.5);
		const std::string halfway = launch.CurrentScreen();
		launch.Settle(1.5);
		return Json{{"level", level},
		            {"paid", paid},
		            {"offered", offered},
		            {"doubled", doubled},
		            {"themeOffered", themeOffered},
		            {"nextReady", nextReady},
		            {"beforeNext", beforeNext},
		            {"halfway", halfway},
		            {"screen", launch.CurrentScreen()},
		            {"opened", GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber()},
		            {"patches", patches() - patchesBefore},
		            {"savedPassed", SavedRecord("UserInfo").value("PassedLevel", 0)},
		            {"problems", launch.Problems()}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_FALSE(seen.contains("error")) << seen.dump();
	const int level = seen["level"];
	ASSERT_GT(level, 0);
	EXPECT_EQ(seen["paid"]["coins"], 25);
	EXPECT_EQ(seen["paid"]["savedCoins"], 25) << "the category reward is in the save before it is shown";
	EXPECT_EQ(seen["paid"]["savedPiggy"], 25) << "so are the piggy bank's coins";
	EXPECT_TRUE(seen["paid"]["themeUnlocked"].get<bool>());
	EXPECT_TRUE(seen["offered"].get<bool>());
	EXPECT_EQ(seen["doubled"]["coins"], 50);
	EXPECT_EQ(seen["doubled"]["savedCoins"], 50) << "the doubling is saved as its ad pays";
	EXPECT_TRUE(seen["themeOffered"].get<bool>());
	EXPECT_TRUE(seen["nextReady"].get<bool>());
	EXPECT_EQ(seen["beforeNext"]["coins"], 50) << "the collection only presented what was paid";
	EXPECT_EQ(seen["beforeNext"]["piggy"], 25);
	EXPECT_TRUE(seen["beforeNext"]["active"].get<bool>());
	EXPECT_EQ(seen["halfway"], "LevelCompletePage") << "a category's end fades out before the next level";
	EXPECT_EQ(seen["screen"], "Game");
	EXPECT_EQ(seen["opened"], level + 1);
	EXPECT_GE(seen["patches"], 1) << "Next patched the player's cloud record";
	EXPECT_EQ(seen["savedPassed"], level);
	ExpectNoPageErrors(seen["problems"]);
}

} // namespace
} // namespace Gridwell
