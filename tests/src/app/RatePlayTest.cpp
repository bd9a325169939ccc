#include "Launch.h"
#include "PlayKit.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/SoundManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "core/themes/KvText.h"
#include "data/popups/SettingsPopup.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "progression/social/IRate.h"
#include "progression/social/RatePopup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::Home;
using QuillTest::InChild;
using QuillTest::Launch;

// The rating plug-in as a device has it: the store page returns at once; the in-app review answers only
// when the test says so, from a thread of its own, through the dispatcher as the wrapper does.
class LateRate : public IRate {
public:
	LateRate() : previous(IRate::Current()) { IRate::SetCurrent(this); }
	~LateRate() override { IRate::SetCurrent(previous); }

	void Do(bool inApp, std::function<void()> completion) override {
		calls.push_back(inApp);
		if (!inApp) {
			if (completion)
				completion();
			return;
		}
		pending = std::move(completion);
	}
	// The review ends. True when an answer was waiting.
	bool Answer() {
		std::function<void()> completion = std::move(pending);
		pending = nullptr;
		if (!completion)
			return false;
		const std::thread::id main = std::this_thread::get_id();
		std::thread([this, completion, main] {
			Pelkan::InvokeOnMainThread::Action([this, completion, main] {
				ranOnMainThread = std::this_thread::get_id() == main;
				completion();
			});
		}).join();
		return true;
	}

	std::vector<bool> calls;
	std::function<void()> pending;
	bool ranOnMainThread = false;

private:
	IRate* previous;
};

// The clean-run check.
std::vector<std::string> Problems(const QuillTest::Launch& launch) {
	return QuillTest::UnexpectedProblems(launch.Problems());
}

RatePopup* Popup() {
	return static_cast<RatePopup*>(Pelkan::PopupManager::Instance()->GetPopupById("RatePopup"));
}

bool Shown() {
	return Popup()->IsActive && Pelkan::PopupManager::Instance()->CheckPopupIsActive("RatePopup");
}

int LitStars() {
	int lit = 0;
	for (KvButton* star : Popup()->starList)
		lit += star->gameObject()->GetComponent<Engine::Image>()->sprite() == Popup()->selectedSprite;
	return lit;
}

std::string ButtonText() {
	KvButton* button = Popup()->rateButton;
	return button->gameObject()->ActiveInHierarchy() ? button->Text()->Text() : "";
}

int SavedRateStar() {
	Json saved = Json::parse(Engine::PreferenceStore::GetString("Game_Full_Data", "{}"), nullptr, false);
	if (!saved.is_object() || !saved.contains("UserInfo"))
		return -1;
	Json record = saved["UserInfo"];
	if (record.is_string())
		record = Json::parse(record.get<std::string>(), nullptr, false);
	return record.value("RateStar", -1);
}

int MarkEvents(const Launch& launch, const std::string& stars) {
	int found = 0;
	for (const Json& event : launch.Events())
		found += event["category"] == 3 && event["sub"] == stars && event["remark"] == "用户评分";
	return found;
}

Launch::Options RatingOptions() {
	Launch::Options options;
	options.beforeCompose = [] {
		QuillTest::WithoutTournament();
		ConfigHelper::Instance().EnableInAppRate = true;
		ConfigHelper::Instance().FeedBackEmail = "feedback@quillmoor.test";
	};
	return options;
}

// Past level 9, so the next level opens the third category, where the game view asks for a rating.
void ReachHomeBeforeTheRatingLevel(Launch& launch) {
	QuillTest::RunUntilProfileLoaded(launch);
	UserInfo& user = UserInfo::Instance();
	user.SetPassedLevel(9);
	user.SetRemoveAds(true);
	QuillTest::SkipHomeGuides();
	// Home past level 1 offers the daily chests in a popup over the play button.
	QuillTest::SkipDailyChests();
	launch.RunUntilHome();
	launch.Settle(2);
}

KvButton* Star(int stars) {
	return Popup()->starList[static_cast<size_t>(stars - 1)];
}

class RatePlayTest : public QuillTest::LaunchTest {
protected:
	RatePlayTest() : LaunchTest("quill-rateplay-") {}
};

// The first level of a rating category: the demo lights five stars on its timings, three stars ask for
// a mail and stay, five stars rate in the app and close only when the review answers.
TEST_F(RatePlayTest, TheDemoEndsOnFiveStarsAndTheInAppReviewClosesOnlyWhenItAnswers) {
	Json seen = InChild([&] {
		std::vector<std::string> opened;
		Engine::Device::SetUrlOpenerForTests([&opened](const std::string& url) {
			opened.push_back(url);
			return true;
		});
		Launch launch(folder, RatingOptions());
		LateRate plugIn;
		ReachHomeBeforeTheRatingLevel(launch);
		launch.Tap(Home()->playButton->gameObject());
		int frame = 0;
		while (!Shown() && frame++ < 600)
			launch.Frame();
		Json result{{"shown", Shown()}};
		// Seconds after the show at which each step of the demo was first seen.
		Json times = Json::object();
		auto note = [&times](const std::string& name, bool now, double at) {
			if (now && !times.contains(name))
				times[name] = std::round(at * 100) / 100;
		};
		for (int step = 0; step <= 200; ++step) {
			const double at = step / 60.0;
			note("hand", Popup()->handlImage->gameObject()->ActiveInHierarchy(), at);
			note("inputOff", !Popup()->content->interactable, at);
			for (int stars = 1; stars <= 5; ++stars)
				note("lit" + std::to_string(stars), LitStars() >= stars, at);
			note("button", !ButtonText().empty(), at);
			note("inputBack", times.contains("inputOff") && Popup()->content->interactable, at);
			launch.Frame();
		}
		result["times"] = times;
		result["afterDemo"] = {LitStars(), ButtonText()};
		if (const char* keep = std::getenv("QUILL_SHOT_DIR")) {
			launch.App().RequestScreenshot((std::filesystem::path(keep) / "rate-after-demo.png").string());
			launch.Frame();
		}

		launch.Tap(Star(3)->gameObject());
		result["threeStars"] = {LitStars(), ButtonText()};
		launch.Tap(Popup()->rateButton->gameObject());
		launch.Settle(0.5);
		result["afterMail"] = {{"shown", Shown()}, {"saved", SavedRateStar()}, {"opened", opened}};

		launch.Tap(Star(5)->gameObject());
		launch.Tap(Popup()->rateButton->gameObject());
		launch.Settle(1);
		result["waiting"] = {{"shown", Shown()}, {"saved", SavedRateStar()}, {"calls", plugIn.calls}};
		result["answered"] = plugIn.Answer();
		result["shownRightAfterAnswer"] = Shown();
		launch.Settle(1);
		result["closed"] = !Shown();
		result["onMainThread"] = plugIn.ranOnMainThread;
		result["marks"] = {MarkEvents(launch, "3"), MarkEvents(launch, "5")};
		result["screen"] = launch.CurrentScreen();
		result["problems"] = Problems(launch);
		Engine::Device::SetUrlOpenerForTests(nullptr);
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_TRUE(seen["shown"].get<bool>()) << seen.dump();
	const Json expected = {{"hand", 0.5}, {"inputOff", 0.5}, {"lit1", 1.8},   {"lit2", 1.9},     {"lit3", 2.0},
	                       {"lit4", 2.1}, {"lit5", 2.2},     {"button", 2.3}, {"inputBack", 2.8}};
	for (const auto& [step, at] : expected.items())
		EXPECT_NEAR(seen["times"].value(step, -1.0), at.get<double>(), 0.05) << step << seen["times"];
	EXPECT_EQ(seen["afterDemo"], Json({5, "RATE"}));
	EXPECT_EQ(seen["threeStars"], Json({3, "EMAIL US"}));
	EXPECT_TRUE(seen["afterMail"]["shown"].get<bool>());
	EXPECT_EQ(seen["afterMail"]["saved"], 3);
	ASSERT_EQ(seen["afterMail"]["opened"].size(), 1u) << seen["afterMail"];
	EXPECT_EQ(seen["afterMail"]["opened"][0].get<std::string>().rfind("mailto:feedback@quillmoor.test?", 0), 0u);
	EXPECT_TRUE(seen["waiting"]["shown"].get<bool>()) << "closed before the review answered";
	EXPECT_EQ(seen["waiting"]["saved"], 5);
	EXPECT_EQ(seen["waiting"]["calls"], Json({true}));
	EXPECT_TRUE(seen["answered"].get<bool>());
	EXPECT_TRUE(seen["shownRightAfterAnswer"].get<bool>()) << "closed on the plug-in's thread";
	EXPECT_TRUE(seen["closed"].get<bool>());
	EXPECT_TRUE(seen["onMainThread"].get<bool>());
	EXPECT_EQ(seen["marks"], Json({1, 1}));
	EXPECT_EQ(seen["screen"], "Game");
	EXPECT_EQ(seen["problems"], Json::array()) << seen["problems"];
}

// The player closes the popup while the review is still open: the late answer closes nothing and the
// level goes on once. From the settings the store page is used even with in-app rating on, and a choice
// closed without pressing saves nothing.
TEST_F(RatePlayTest, ALateAnswerAfterAManualCloseAndTheSettingsStorePage) {
	Json seen = InChild([&] {
		setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
		Engine::Device::SetUrlOpenerForTests([](const std::string&) { return true; });
		Launch launch(folder, RatingOptions());
		LateRate plugIn;
		ReachHomeBeforeTheRatingLevel(launch);
		int levelStarts = 0;
		std::set<std::shared_ptr<const void>> sounds;
		// Each start of the level plays its opening sound once; the silent mixer keeps the manual clock.
		auto sample = [&levelStarts, &sounds] {
			for (Engine::GameObject* child : Pelkan::SoundManager::Instance()->gameObject()->Children())
				if (child->Name() == "sound_level_begin" && sounds.insert(child->LifeToken().lock()).second)
					++levelStarts;
		};
		launch.Tap(Home()->playButton->gameObject());
		for (int frame = 0; frame < 600 && !Shown(); ++frame) {
			launch.Frame();
			sample();
		}
		Json result{{"shown", Shown()}, {"startsWhileAsking", levelStarts}};
		for (int frame = 0; frame < 200; ++frame) {
			launch.Frame();
			sample();
		}
		launch.Tap(Popup()->rateButton->gameObject());
		launch.Tap(Popup()->closeButton);
		for (int frame = 0; frame < 60; ++frame) {
			launch.Frame();
			sample();
		}
		result["afterClose"] = {{"shown", Shown()}, {"starts", levelStarts}, {"saved", SavedRateStar()}};

		// Back on Home, the player opens the popup again from the settings before the review answers.
		auto* game = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
		launch.Tap(game->crushGame->backButton);
		launch.Settle(2);
		result["home"] = launch.CurrentScreen();
		auto* settings = Engine::Scene::Active()->FindObjectOfType<SettingButton>();
		auto openFromSettings = [&] {
			launch.Tap(settings->gameObject());
			launch.Settle(0.6);
			auto* popup = static_cast<SettingsPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("SettingPopup"));
			// The settings keep their rate entry hidden, so no player reaches it; shown here, its own listener
			// opens the popup as the settings would.
			popup->rate->SetActive(true);
			// The contact entry takes the rate entry's place.
			popup->connectUs->SetActive(false);
			launch.Tap(popup->rate);
			launch.Settle(0.6);
		};
		openFromSettings();
		result["fromSettings"] = {{"shown", Shown()}, {"lit", LitStars()}, {"button", ButtonText()}};
		result["answered"] = plugIn.Answer();
		for (int frame = 0; frame < 120; ++frame) {
			launch.Frame();
			sample();
		}
		result["afterAnswer"] = {{"shown", Shown()}, {"starts", levelStarts}};
		launch.Tap(Star(2)->gameObject());
		launch.Tap(Popup()->closeButton);
		launch.Settle(0.6);
		result["closedUnpressed"] = {{"shown", Shown()}, {"saved", SavedRateStar()}, {"stars", Popup()->startNum}};
		openFromSettings();
		result["reopened"] = {LitStars(), ButtonText()};
		launch.Tap(Popup()->rateButton->gameObject());
		launch.Settle(0.6);
		result["storePage"] = {{"shown", Shown()}, {"calls", plugIn.calls}};
		result["problems"] = Problems(launch);
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_TRUE(seen["shown"].get<bool>()) << seen.dump();
	EXPECT_EQ(seen["startsWhileAsking"], 0) << "the level went on under the rating prompt";
	EXPECT_EQ(seen["afterClose"], Json({{"shown", false}, {"starts", 1}, {"saved", 5}}));
	EXPECT_EQ(seen["home"], "Home");
	EXPECT_EQ(seen["fromSettings"], Json({{"shown", true}, {"lit", 5}, {"button", "RATE"}}));
	EXPECT_TRUE(seen["answered"].get<bool>());
	EXPECT_EQ(seen["afterAnswer"], Json({{"shown", true}, {"starts", 1}})) << "the late answer closed another show";
	EXPECT_EQ(seen["closedUnpressed"], Json({{"shown", false}, {"saved", 5}, {"stars", 0}}));
	EXPECT_EQ(seen["reopened"], Json({5, "RATE"}));
	EXPECT_EQ(seen["storePage"]["shown"], false);
	EXPECT_EQ(seen["storePage"]["calls"], Json({true, false}));
	EXPECT_EQ(seen["problems"], Json::array()) << seen["problems"];
}

} // namespace
} // namespace Gridwell
