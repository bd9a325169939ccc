#pragma once

#include "MapsApp.h"
#include "core/framework/EventLog.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/themes/ThemeManager.h"
#include "data/profile/UserInfo.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UISystem.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Gridwell {

// A headless app at 1080 x 1920 with the UI and the tweens, one canvas, the shipped resources (found
// through $QUILLMOOR_RESOURCES, as the test runner sets it), a fresh
// data folder, the analytics events collected, and the profile's passed level and pending theme put
// back afterwards.
class MapsFixture : public ::testing::Test, protected MapsApp {
protected:
	void SetUp() override {
		StartApp("quill-maps-");
		passedLevel = UserInfo::Instance().PassedLevel();
		UserInfo::Instance().SetThemeContext({});
		CrushGameNormalHandler::Instance().ResetForTests();
		eventToken = Pelkan::EventLog::Instance().OnEvent.Add(Engine::Delegate<std::shared_ptr<Pelkan::EventEntity>>(
		    std::function<void(std::shared_ptr<Pelkan::EventEntity>)>(
		        [this](std::shared_ptr<Pelkan::EventEntity> entity) { events.push_back(entity); })));
	}

	void TearDown() override {
		Pelkan::EventLog::Instance().OnEvent.RemoveToken(eventToken);
		UserInfo::Instance().SetPassedLevel(passedLevel);
		UserInfo::Instance().SetThemeContext({});
		CrushGameNormalHandler::Instance().ResetForTests();
		Engine::Tweens::KillAll();
		StopApp();
	}

	// The shipped chapters in the normal source, as the start-up worker leaves them; once per test.
	static void LoadShippedLevels(Engine::App& app) {
		CrushGameNormalHandler& source = CrushGameNormalHandler::Instance();
		auto files = source.ReadLevelFiles();
		ASSERT_TRUE(files);
		ASSERT_TRUE(source.LoadLevelData(*files));
		for (int frame = 0; frame < 10 && !source.LoadLevelsCompleted(); ++frame)
			app.Step(1.0 / 60.0);
		ASSERT_TRUE(source.LoadLevelsCompleted());
	}

	// A registry over themes with the given (StartLevel, UnlockLevel) ranges, started as at start-up.
	static ThemeManager* MakeThemes(const std::vector<std::pair<int, int>>& ranges) {
		Engine::GameObject* object = Engine::GameObject::Create("ThemeManager");
		object->SetActive(false);
		auto* manager = object->AddComponent<ThemeManager>();
		for (size_t i = 0; i < ranges.size(); ++i) {
			auto theme = std::make_shared<Theme>();
			theme->Id = "T" + std::to_string(i + 1);
			theme->Name = "Theme " + std::to_string(i + 1);
			theme->SortIndex = static_cast<int>(i);
			theme->StartLevel = ranges[i].first;
			theme->UnlockLevel = ranges[i].second;
			manager->themes.push_back(theme);
		}
		object->SetActive(true);
		manager->Initial();
		return manager;
	}

	std::vector<std::shared_ptr<Pelkan::EventEntity>> events;

private:
	int passedLevel = 0;
	uint64_t eventToken = 0;
};

} // namespace Gridwell
