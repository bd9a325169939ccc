/*
 * Builds a small app around the quotes map and offers the helpers to load quotes, set progress,
 * open popups and let time pass. Popups are registered before their manager is initialised, and
 * the map fills itself later, when the quotes are loaded. Levels started from the map reach one of
 * the two screens, which write them to a journal shared with the tests. Progress and quotes live
 * in process-wide singletons, so they are reset or put back around each test.
 */
#pragma once

#include "MapsApp.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/pages/PopupManager.h"
#include "core/pages/Screen.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/Toast.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "economy/rewards/IRewardCollection.h"
#include "modes/maps/QuotesLevelMapPopup.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "play/game/GameRecords.h"
#include "play/view/BackToCrushGameTipPopup.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Gridwell {

// A screen that notes the levels it is shown with.
class QuotesJournalScreen : public Pelkan::Screen {
public:
	// The journal is borrowed from the fixture and shared by both screens, so it has to outlive
	// them.
	QuotesJournalScreen(std::string id, std::vector<std::string>* journal) : id(std::move(id)), journal(journal) {}
	std::string Id() const override { return id; }
	void BeforeShow(const Engine::Args& inData) override {
		Screen::BeforeShow(inData);
		const auto* parameters = Engine::ArgAt<std::shared_ptr<GameParameters>>(inData, 0);
		// A show with a level reads "game 6 from QuotesLevelMapPopup", and one without reads "show
		// Home". A level entry does not say which of the two screens received it.
		if (parameters && *parameters && (*parameters)->Data)
			journal->push_back("game " + std::to_string((*parameters)->Data->GameLevelNumber) + " from " +
			                   (*parameters)->Source);
		else
			journal->push_back("show " + id);
	}

private:
	std::string id;
	std::vector<std::string>* journal;
};

// Stands for the single-reward popup: keeps the record it was shown with until the test closes it.
class RewardStandIn : public Pelkan::Popup {
public:
	std::string Id() const override { return "CollectSingleRewardPopup"; }
	void BeforeShow(const Engine::Args& inData) override {
		Popup::BeforeShow(inData);
		const auto* shown = Engine::ArgAt<std::shared_ptr<SingRewardEntity>>(inData, 0);
		// Replaced on each show, so a show without a record leaves null rather than the record of
		// an earlier one.
		entity = shown ? *shown : nullptr;
	}
	std::shared_ptr<SingRewardEntity> entity;
};

// A headless app at 1080 x 1920 with the shipped quotes loaded as start-up loads them, a screen manager
// with "Home" and "Game" that note their shows, a popup manager with the quotes map, the back-to-regular
// tip and a stand-in reward popup, and the toast. The profile's progress is put back afterwards.
class QuotesMapFixture : public ::testing::Test, protected MapsApp {
protected:
	void SetUp() override {
		StartApp("quill-quotesmap-");
		UserInfo& user = UserInfo::Instance();
		// Taken before a test can change any progress. The values fill Saved in the order of its
		// fields, and the two numbers could be swapped without the compiler noticing.
		saved = {user.PassedLevel(), user.PassedQuoteLevelNum(), user.GuidContext().HasTipQuotesMapOperateGuide,
		         user.GuidContext().HasTipPlayQuotes};
		QuotesGameHandler::Instance().ResetForTests();

		Engine::GameObject* screens = Engine::RectTransform::Create("Screens", canvasObject);
		Engine::RectTransform::Of(screens)->Stretch();
		screenManager = screens->AddComponent<Pelkan::ScreenManager>();
		for (const char* id : {"Home", "Game"}) {
			Engine::GameObject* object = Engine::RectTransform::Create(id, screens);
			Engine::RectTransform::Of(object)->Stretch();
			screenManager->screens.push_back(object->AddComponent<QuotesJournalScreen>(id, &journal));
		}
		Engine::GameObject* popups = Engine::RectTransform::Create("Popups", canvasObject);
		Engine::RectTransform::Of(popups)->Stretch();
		popupManager = popups->AddComponent<Pelkan::PopupManager>();
		map = AddPopup<QuotesLevelMapPopup>(popups, "QuotesLevelMapPopup");
		tip = AddPopup<BackToCrushGameTipPopup>(popups, "BackToCrushGameTipPopup");
		reward = AddPopup<RewardStandIn>(popups, "CollectSingleRewardPopup", false);
		// Called from SetUp rather than a constructor, so a derived fixture's version is the one
		// that runs.
		BeforeInitial(popups);
		popupManager->Initial();
		Engine::GameObject* toastObject = Engine::RectTransform::Create("Toast", canvasObject);
		Engine::RectTransform::Of(toastObject)->Stretch();
		toast = toastObject->AddComponent<Pelkan::Toast>();
		Frame();
		screenManager->Show("Home");
		Frames(5);
		// Showing Home writes an entry of its own; dropping it lets tests read an empty journal as
		// "no level started".
		journal.clear();
	}

	void TearDown() override {
		UserInfo& user = UserInfo::Instance();
		user.SetPassedLevel(saved.passed);
		user.SetPassedQuoteLevelNum(saved.quotes);
		user.GuidContext().HasTipQuotesMapOperateGuide = saved.guide;
		user.GuidContext().HasTipPlayQuotes = saved.tipPlay;
		// The expected numbers in the tests rest on ten regular levels per category, so a case
		// that changed the setting must not leak into the next test.
		ConfigHelper::Instance().CrushGameLevelsNumberPerQuotesGameCategory = 10;
		Engine::Tweens::KillAll();
		QuotesGameHandler::Instance().ResetForTests();
		StopApp();
	}

	// More popups, registered before the manager starts.
	virtual void BeforeInitial(Engine::GameObject*) {}

	// The requires check lets popups without a BuildView compile here, and passing false for build
	// skips the call for one that has it. The object is switched off only after the component is
	// added and built, and it stays hidden until the manager shows it.
	template <class T>
	T* AddPopup(Engine::GameObject* popups, const std::string& name, bool build = true) {
		Engine::GameObject* object = Engine::RectTransform::Create(name, popups);
		Engine::RectTransform::Of(object)->Stretch();
		T* popup = object->AddComponent<T>();
		if constexpr (requires(T * p) { p->BuildView(); })
			if (build)
				popup->BuildView();
		object->SetActive(false);
		popupManager->popupInfos.push_back({popup});
		return popup;
	}

	// The shipped quotes, read and handed over as start-up does; the map builds itself hidden on the way.
	void LoadQuotes() {
		QuotesGameHandler& quotes = QuotesGameHandler::Instance();
		auto files = quotes.ReadLevelFiles();
		ASSERT_TRUE(files);
		ASSERT_TRUE(quotes.LoadLevelData(*files));
		// The hand-over finishes over later frames, so the wait is a loop with a limit of 20: a
		// load that never completes fails the assertion below instead of hanging. An assertion
		// here ends only this helper, not the calling test.
		for (int frame = 0; frame < 20 && !quotes.LoadLevelsCompleted(); ++frame)
			Frame();
		ASSERT_TRUE(quotes.LoadLevelsCompleted());
		Frames(10);
	}

	void SetProgress(int passedLevel, int passedQuotes) {
		UserInfo::Instance().SetPassedLevel(passedLevel);
		UserInfo::Instance().SetPassedQuoteLevelNum(passedQuotes);
	}

	// Throws std::out_of_range for an unknown number, so the quotes must be loaded first.
	static std::shared_ptr<LevelData> Level(int number) {
		return QuotesGameHandler::Instance().LevelDictionary.at(number);
	}

	// Gives the last text even after the toast has been hidden, and an empty one while the toast
	// has no label.
	std::string ToastText() const { return toast->displayText ? toast->displayText->text() : std::string(); }

	// Only asks for the popup; the caller runs the frames it needs. The flag is what makes the map
	// play its progress sequence.
	void OpenMap(bool completedNewLevel = false) {
		auto parameters = std::make_shared<QuotesMapParameters>();
		parameters->CompletedNewLevel = completedNewLevel;
		popupManager->Show("QuotesLevelMapPopup", Engine::MakeArgs(parameters));
	}

	// Runs the manual clock for the given game seconds.
	void RunFor(double seconds) {
		// Rounds to the nearest frame at 60 per second, so a product that falls a hair below a
		// whole number does not lose a frame: 2.7 s gives 162.
		const int frames = static_cast<int>(seconds * 60 + 0.5);
		Frames(frames);
	}

	std::vector<std::string> journal;
	Pelkan::ScreenManager* screenManager = nullptr;
	Pelkan::PopupManager* popupManager = nullptr;
	QuotesLevelMapPopup* map = nullptr;
	BackToCrushGameTipPopup* tip = nullptr;
	RewardStandIn* reward = nullptr;
	Pelkan::Toast* toast = nullptr;

private:
	struct Saved {
		int passed = 0;
		int quotes = 0;
		bool guide = false;
		bool tipPlay = false;
	};
	Saved saved;
};

} // namespace Gridwell
