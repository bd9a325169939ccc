#pragma once

#include "core/framework/Log.h"
#include "core/hooks/CoreHooks.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "platform/base/Console.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UISystem.h"
#include "play/grid/GridTemplates.h"
#include "play/grid/TileTunables.h"
#include "play/sources/ActiveLevel.h"
#include "play/words/WordContainer.h"
#include "play/words/WordListHandler.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Gridwell::Testing {

// A headless app at 1080 x 1920 with the UI and tweens, the word tile template, and one word list of the given
// width whose lower-left corner stands at (40, 1400). Log lines are kept for the test to read.
class WordWidgetsFixture : public ::testing::Test, protected QuillTest::HeadlessUi {
protected:
	void SetUp() override {
		app = std::make_unique<Engine::App>(QuillTest::HeadlessOptions());
		Engine::Tweens::Install(*app);
		Engine::UISystem::Install(*app);
		QuillTest::ResetPointer();
		canvasObject = QuillTest::MakeCanvas(false);
		Pelkan::SaveStoreHook::Register = [](Pelkan::ISaveable*) {};
		Pelkan::SaveStoreHook::LoadSave = [](std::string_view) { return nlohmann::ordered_json(); };
		GridTemplates::Register();
		Pelkan::Log::SetLogLevel(Pelkan::LogType::Debug);
		capture = std::make_unique<Engine::Console::Capture>();
	}

	void TearDown() override {
		capture.reset();
		Pelkan::Log::SetLogLevel(Pelkan::LogType::Info);
		Engine::Tweens::KillAll();
		Pelkan::SaveStoreHook::Register = nullptr;
		Pelkan::SaveStoreHook::LoadSave = nullptr;
		Engine::UISystem::Uninstall(*app);
		QuillTest::ResetPointer();
		Engine::Resources::ResetForTests();
		app.reset();
	}

	// A list over a rectangle of the given width, with one size class unless the test sets its own.
	WordListHandler* MakeList(float width, std::vector<TileSizeInfo> sizes = {Size(50, 60, 1, 5)}) {
		Engine::RectTransform* area = Box("WordList", canvasObject, 40, 1400, width, 300);
		auto* list = area->gameObject()->AddComponent<WordListHandler>();
		list->letterTileTemplate = *Engine::Resources::LoadTemplate(TileTunables::WORD_TILE_TEMPLATE);
		list->wordStringTemplate = WordContainer::MakeTemplate;
		list->tileSizes = std::move(sizes);
		list->Initialize();
		return list;
	}

	static TileSizeInfo Size(int lettersNum, int tileSize, int letterSpace = 1, int wordSpace = 5) {
		TileSizeInfo size;
		size.lettersNum = lettersNum;
		size.tileSizeToUse = tileSize;
		size.letterspace = letterSpace;
		size.spaceBetweenWords = wordSpace;
		return size;
	}

	// A level of these words in this order, with its own fresh state.
	static std::shared_ptr<ActiveLevel> Level(std::vector<std::string> words, int number = 12) {
		auto data = std::make_shared<LevelData>();
		data->GameLevelNumber = number;
		data->Words = std::move(words);
		auto level = std::make_shared<ActiveLevel>(GameCategory::Crush, PlayMode::Normal);
		level->levelData = data;
		level->levelSaveData = std::make_shared<LevelSaveData>(*data);
		return level;
	}

	bool Logged(const std::string& text) const { return capture->Contains(text); }

	void Run(double seconds) {
		for (int frame = 0; frame < static_cast<int>(seconds * 60 + 0.5); ++frame)
			Frame();
	}

	static Engine::Vector2 Centre(Engine::GameObject* object) {
		Engine::Vector3 corners[4];
		Engine::RectTransform::Of(object)->GetWorldCorners(corners);
		return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
	}

	std::unique_ptr<Engine::Console::Capture> capture;
};

} // namespace Gridwell::Testing
