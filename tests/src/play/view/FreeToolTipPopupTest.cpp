/*
 * Drives a tip popup through real taps on a headless canvas and checks two results: whether
 * closing it asks for the watch-ad button, and what the end of a reward ad reports. SetUp
 * registers the popup with a popup manager and hooks two process-wide singletons, whose handlers
 * fill statusChecks and events. Each test then opens the popup, taps its buttons and reads those
 * records. TearDown has to undo the hooks, because the singletons outlive the fixture.
 */
#include "play/view/FreeToolTipPopup.h"

#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/hooks/CoreHooks.h"
#include "core/pages/PopupManager.h"
#include "economy/ads/IAd.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <memory>

namespace Gridwell {
namespace {

// The popup registered with a popup manager over a headless canvas; the watch-ad status requests and the
// analytics events are counted.
class FreeToolTipPopupTest : public ::testing::Test, protected QuillTest::HeadlessUi {
protected:
	void SetUp() override {
		app = std::make_unique<Engine::App>(QuillTest::HeadlessOptions());
		Engine::Tweens::Install(*app);
		Engine::UISystem::Install(*app);
		QuillTest::ResetPointer();
		// The save hooks are replaced before any component exists: registrations are dropped and a
		// load yields a null JSON value, so no stored data reaches the test.
		Pelkan::SaveStoreHook::Register = [](Pelkan::ISaveable*) {};
		Pelkan::SaveStoreHook::LoadSave = [](std::string_view) { return nlohmann::ordered_json(); };
		canvasObject = QuillTest::MakeCanvas(false);
		Engine::GameObject* popups = Engine::RectTransform::Create("Popups", canvasObject);
		Engine::RectTransform::Of(popups)->Stretch();
		manager = popups->AddComponent<Pelkan::PopupManager>();
		Engine::GameObject* object = Engine::RectTransform::Create("FreeToolTipPopup", popups);
		Engine::RectTransform::Of(object)->Stretch();
		// Switched off before the component is added, so the popup starts hidden and Show is what
		// opens it.
		object->SetActive(false);
		popup = object->AddComponent<FreeToolTipPopup>();
		manager->popupInfos.push_back({popup});
		manager->Initial();
		// Both handlers capture this, so their tokens are kept for TearDown to remove them.
		statusToken = Pelkan::EventManager::Instance().RegisterEventHandler(
		    "CheckWatchAdButtonStatus", Pelkan::EventManager::EventHandler(std::function<void(const Engine::Args&)>(
		                                    [this](const Engine::Args&) { ++statusChecks; })));
		eventToken = Pelkan::EventLog::Instance().OnEvent.Add(Engine::Delegate<std::shared_ptr<Pelkan::EventEntity>>(
		    std::function<void(std::shared_ptr<Pelkan::EventEntity>)>(
		        [this](std::shared_ptr<Pelkan::EventEntity> event) { events.push_back(event); })));
	}
	// The handlers go first, since they point into this fixture; the app goes last, because the UI
	// system is uninstalled from it.
	void TearDown() override {
		Pelkan::EventManager::Instance().UnRegisterEventHandler("CheckWatchAdButtonStatus", statusToken);
		Pelkan::EventLog::Instance().OnEvent.RemoveToken(eventToken);
		Engine::Tweens::KillAll();
		Pelkan::SaveStoreHook::Register = nullptr;
		Pelkan::SaveStoreHook::LoadSave = nullptr;
		Engine::UISystem::Uninstall(*app);
		QuillTest::ResetPointer();
		app.reset();
	}

	void Open() {
		manager->Show("FreeToolTipPopup");
		Frames(30);
	}
	// Taps the midpoint between two opposite corners: corners at (100, 50) and (300, 150) give a
	// tap at (200, 100). The 30 frames afterwards let the popup react and its animation run before
	// the caller checks it.
	void TapOn(Engine::GameObject* object) {
		Engine::Vector3 corners[4];
		Engine::RectTransform::Of(object)->GetWorldCorners(corners);
		Tap({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
		Frames(30);
	}
	bool IsOpen() const { return manager->CheckPopupIsActive("FreeToolTipPopup"); }

	Pelkan::PopupManager* manager = nullptr;
	FreeToolTipPopup* popup = nullptr;
	int statusChecks = 0;
	std::vector<std::shared_ptr<Pelkan::EventEntity>> events;
	uint64_t statusToken = 0;
	uint64_t eventToken = 0;
};

TEST_F(FreeToolTipPopupTest, ClosedWithoutCollectItAsksForTheWatchAdButtonOnceAndAfterCollectNot) {
	// The expected count runs 1, 1, 2 over the three openings: a plain close adds one, a close
	// after the collect press adds none, and the third opening has forgotten the press.
	Open();
	ASSERT_TRUE(IsOpen());
	TapOn(popup->closeButton);
	EXPECT_FALSE(IsOpen());
	EXPECT_EQ(statusChecks, 1);

	// No ad can be shown here: the press leaves the popup open, and its close then asks nothing.
	Open();
	TapOn(popup->collectButton);
	EXPECT_TRUE(popup->_HasClick);
	EXPECT_TRUE(IsOpen());
	TapOn(popup->closeButton);
	EXPECT_FALSE(IsOpen());
	EXPECT_EQ(statusChecks, 1);

	// A new show starts without the press.
	Open();
	EXPECT_FALSE(popup->_HasClick);
	TapOn(popup->closeButton);
	EXPECT_EQ(statusChecks, 2);
}

TEST_F(FreeToolTipPopupTest, AnAdWatchedToItsEndIsReportedAndAnyEndOfTheAdClosesThePopup) {
	Open();
	TapOn(popup->collectButton);
	auto reward = std::make_shared<Pelkan::Ads::RewardInfo>();
	reward->RewardType = "Search";
	reward->RewardAmount = 1;
	// The ad's end is delivered by hand, as no ad runs here. A reward object stands for an ad
	// watched to its end, null for one closed early.
	popup->RewardAdClosed(reward);
	Frames(30);
	EXPECT_FALSE(IsOpen());
	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(events[0]->EventCategory, Pelkan::EventCategory::Feedback);
	EXPECT_EQ(events[0]->Module, "FreeToolTipPopup");
	EXPECT_EQ(events[0]->SubCategory, "GetFreeTool");
	// Amount and type are joined into one text, so 1 and "Search" give "1个Search".
	EXPECT_EQ(events[0]->ThirdCategory, "1个Search");
	EXPECT_EQ(events[0]->Remark, "获取免费道具");
	// The popup closed itself here, but the collect press came first, so the button status is not
	// asked for.
	EXPECT_EQ(statusChecks, 0);

	Open();
	TapOn(popup->collectButton);
	popup->RewardAdClosed(nullptr);
	Frames(30);
	EXPECT_FALSE(IsOpen()) << "an ad closed early closes the popup too";
	EXPECT_EQ(events.size(), 1u) << "without a report";
}

} // namespace
} // namespace Gridwell
