/*
 * Runs a game view in a headless app against a source whose answers a test sets through public
 * fields. MakeView ties the two with raw pointers both ways: the view asks the source for levels,
 * and the source calls back into the view when it restores a finished one. Run steps frames so
 * that routines and tweens advance, while logged analytics events gather in a vector that Events
 * and Parameter read. MakeView has to come before any request that restores a completed level. The
 * event handler and the hooks are global, so TearDown takes them off again.
 */
#pragma once

#include "core/framework/EventLog.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UISystem.h"
#include "play/game/IGamePlay.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameBase.h"
#include "play/view/GameViewHooks.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Gridwell {

// A source of one level at a time: it keeps the level in play and, when asked, hands back a restored level
// whose words are all found, which it completes at once through its view as the real sources do.
class FakeSource : public IGamePlay {
public:
	GameCategory Category() const override { return GameCategory::Crush; }
	PlayMode Mode() const override { return mode; }
	bool LoadLevelsCompleted() const override { return true; }
	Engine::Event<>& LoadLevelsCompletedAction() override { return loaded; }
	Engine::Event<std::shared_ptr<PackInfo>>& AfterLoadLevelPackN() override { return packs; }
	std::optional<LevelFiles> ReadLevelFiles() override { return std::nullopt; }
	bool LoadLevelData(const LevelFiles&) override { return true; }
	// The result is a reference and there is no list here to refer to, so reaching this call ends
	// the test with an exception.
	const std::vector<std::shared_ptr<PackInfo>>& GetAllLevelData() override { throw std::logic_error("none"); }
	std::shared_ptr<ActiveLevel> GetActiveLevel(const std::shared_ptr<LevelData>& levelData) override {
		// Only BeforePlay changes the current level, so until it runs each request builds a new
		// object. With level 4 in play, two requests for 5 give two objects; after BeforePlay with
		// one of them, a third request returns that one.
		if (current && current->CurrentLevelNumber() == levelData->GameLevelNumber)
			return current;
		auto level = std::make_shared<ActiveLevel>(GameCategory::Crush, mode);
		level->levelData = levelData;
		level->levelSaveData = std::make_shared<LevelSaveData>(*levelData);
		// The words go in before CompleteLevel so that the view sees a full set of found words.
		// The level is not yet the current one at that moment, and the view is used without a null
		// check.
		if (restoreCompleted) {
			for (const auto& word : levelData->Words)
				level->levelSaveData->foundLevelWords.insert(word);
			view->CompleteLevel(level, false);
		}
		return level;
	}
	void BackupMaxLevelPlayData() override { ++backups; }
	void BeforePlay(const std::shared_ptr<ActiveLevel>& level) override { current = level; }
	void PlayOver(const std::shared_ptr<ActiveLevel>&) override {}
	std::shared_ptr<ActiveLevel> CurrentActiveLevel() const override { return current; }
	void SetNextLevelIndices() override {}
	std::shared_ptr<ActiveLevel> GetMaxLevelInfo() override { return current; }
	std::shared_ptr<LevelData> GetNextLevel() override { return next; }
	std::string GetCategoryName(const LevelData&) override { return "A"; }
	bool CanPlay() override { return true; }
	int MaxLevelNumber() override { return 100; }
	int GetCurrentLevel() override { return 1; }
	nlohmann::ordered_json GetSaveData() override { return nlohmann::ordered_json::object(); }
	bool LoadData(const nlohmann::ordered_json&) override { return true; }
	GameBase* GameView() const override { return view; }
	void SetGameView(GameBase* value) override { view = value; }
	void AfterCreateLayout() override {}
	void DoWhenLevelInitiaCompleted() override {}

	PlayMode mode = PlayMode::Normal;
	std::shared_ptr<LevelData> next;
	std::shared_ptr<ActiveLevel> current;
	GameBase* view = nullptr;
	bool restoreCompleted = false;
	int backups = 0;

private:
	Engine::Event<> loaded;
	Engine::Event<std::shared_ptr<PackInfo>> packs;
};

// A view over the fake source; its completion routine only counts.
class TestView : public GameBase {
public:
	IGamePlay* GamePlay() override { return source; }
	void AfterSynachronizedData() override {}
	// The co_return makes this a coroutine, so the function need not build an Engine::Routine
	// itself; its body never waits for a frame.
	Engine::Routine CompleteLevelCore(std::shared_ptr<ActiveLevel>, bool, bool) override {
		++completions;
		co_return;
	}
	std::vector<ToolButtonUI*> GetToolButtons() override { return {}; }
	void RenewToolButton(const std::string&, int) override {}

	IGamePlay* source = nullptr;
	int completions = 0;
};

// The words are the same for each number, so tests tell levels apart by number and hint.
inline std::shared_ptr<LevelData> Level(int number, std::string hint = "SEA SHELL") {
	auto level = std::make_shared<LevelData>();
	level->GameLevelNumber = number;
	level->Words = {"SEA", "SHELL"};
	level->Hint = std::move(hint);
	return level;
}

// A headless app with tweens and the UI, one view over a fake source, and the analytics events it logs.
class ViewFixture : public testing::Test {
protected:
	void SetUp() override {
		Engine::Tweens::Install(app);
		Engine::UISystem::Install(app);
		canvas = QuillTest::MakeCanvas();
		// The handler captures this fixture, so the token is kept for TearDown to remove it before
		// the vector it fills is destroyed.
		eventToken = Pelkan::EventLog::Instance().OnEvent.Add(Engine::Delegate<std::shared_ptr<Pelkan::EventEntity>>(
		    std::function<void(std::shared_ptr<Pelkan::EventEntity>)>(
		        [this](std::shared_ptr<Pelkan::EventEntity> event) { events.push_back(event); })));
		// The current level is read at each call, so a later BeforePlay shows through without
		// setting the hook again.
		GameViewHooks::CurrentActiveLevel = [this] { return source.current; };
		source.next = Level(5);
	}
	void TearDown() override {
		Pelkan::EventLog::Instance().OnEvent.RemoveToken(eventToken);
		// Three of these hooks are not set in SetUp; clearing them here lets a test set them
		// without leaking a lambda into the next one.
		GameViewHooks::CurrentActiveLevel = nullptr;
		GameViewHooks::SetCoinsText = nullptr;
		GameViewHooks::DisableTopButton = nullptr;
		GameViewHooks::BannerHeightInPixels = nullptr;
	}

	TestView* MakeView() {
		Engine::GameObject* object = Engine::RectTransform::Create("View", canvas);
		// The view's GamePlay() returns null while AddComponent runs, because its source is set
		// just after. A second view would take over as the one the source calls back.
		auto* view = object->AddComponent<TestView>();
		view->source = &source;
		source.view = view;
		return view;
	}
	void Run(double seconds) {
		// Adding a half rounds to the nearest frame, so a product just under a whole number does
		// not lose one: 0.25 s gives 15.5, cut to 15 frames.
		for (int frame = 0; frame < static_cast<int>(seconds * 60 + 0.5); ++frame)
			app.Step(1.0 / 60.0);
	}
	// The analytics events of one category, oldest first.
	std::vector<std::shared_ptr<Pelkan::EventEntity>> Events(Pelkan::EventCategory category) const {
		std::vector<std::shared_ptr<Pelkan::EventEntity>> found;
		for (const auto& event : events)
			if (event->EventCategory == category)
				found.push_back(event);
		return found;
	}
	static std::string Parameter(const Pelkan::EventEntity& event, const std::string& name) {
		const Pelkan::EventValue* value = event.Parameters.Find(name);
		// The marker keeps a missing parameter apart from one whose text is empty.
		return value ? Pelkan::EventValueText(*value) : std::string("<none>");
	}

	// Declared before the app: the app's scene goes first, and a view unhooks itself from its source then.
	FakeSource source;
	Engine::App app{QuillTest::HeadlessOptions(1080, 1920)};
	Engine::GameObject* canvas = nullptr;
	std::vector<std::shared_ptr<Pelkan::EventEntity>> events;
	uint64_t eventToken = 0;
};

} // namespace Gridwell
