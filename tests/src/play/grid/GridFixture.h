/*
 * Sets up a complete letter grid in a headless app and gives tests the means to show boards, step
 * frames and read the result. SetUp builds the app, canvas, themes and templates before the grid
 * that uses them, and TearDown takes them apart with the app last. Sounds, previews, selected
 * words and bus events are collected in lists through callbacks. Text boards and the two row
 * readers share one form, so expected and actual rows can be compared directly.
 */
#pragma once

#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/hooks/CoreHooks.h"
#include "core/themes/FrequencySpriteSource.h"
#include "core/themes/ThemeManager.h"
#include "data/levels/LevelSaveData.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/UISystem.h"
#include "play/board/BoardData.h"
#include "play/grid/GridHandler.h"
#include "play/grid/GridLetterTile.h"
#include "play/grid/GridTemplates.h"
#include "play/grid/TileTunables.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Gridwell::Testing {

// A board from text rows, top row first; '.' is an empty cell.
inline BoardData Board(std::vector<std::string> rowsTopFirst) {
	BoardData board;
	board.rows = static_cast<int>(rowsTopFirst.size());
	// The width is taken from the first text row, so the rows should have equal length; with no
	// rows front() must not be called, and the width is 0.
	board.cols = board.rows ? static_cast<int>(rowsTopFirst.front().size()) : 0;
	// Row 0 is the bottom of the board: the texts AB and C. become board[0] = {C, 0} and board[1]
	// = {A, B}.
	std::reverse(rowsTopFirst.begin(), rowsTopFirst.end());
	for (const std::string& text : rowsTopFirst) {
		std::vector<char16_t> row;
		for (char c : text) {
			row.push_back(c == '.' ? 0 : static_cast<char16_t>(c));
		}
		board.board.push_back(row);
	}
	return board;
}

// A headless app at 1080 x 1920 (canvas units are pixels) with the UI and tweens, the grid templates,
// and one grid of 900 x 900 whose centre stands at (540, 850); sounds and bus events are recorded.
class GridFixture : public ::testing::Test, protected QuillTest::HeadlessUi {
protected:
	// The window; the grid's layout is in canvas units and needs no screen of that size.
	virtual Engine::App::Options WindowOptions() const { return QuillTest::HeadlessOptions(); }

	void SetUp() override {
		app = std::make_unique<Engine::App>(WindowOptions());
		Engine::Tweens::Install(*app);
		Engine::UISystem::Install(*app);
		QuillTest::ResetPointer();
		canvasObject = QuillTest::MakeCanvas(false);
		// Registration does nothing and loading returns a null JSON value, so no stored data gets
		// in. Both are set before the themes are initialised.
		Pelkan::SaveStoreHook::Register = [](Pelkan::ISaveable*) {};
		Pelkan::SaveStoreHook::LoadSave = [](std::string_view) { return nlohmann::ordered_json(); };
		themes = MakeThemes();
		Engine::GameObject::Create("Sprites")->AddComponent<FrequencySpriteSource>();
		// Registered before the two LoadTemplate calls below, whose results are dereferenced at
		// once.
		GridTemplates::Register();
		Engine::RectTransform* area = Box("Grid", canvasObject, 90, 400, 900, 900);
		area->gameObject()->AddComponent<Engine::Image>()->SetColor({1, 1, 1, 0});
		grid = area->gameObject()->AddComponent<GridHandler>();
		grid->letterTileTemplate = *Engine::Resources::LoadTemplate(TileTunables::GRID_TILE_TEMPLATE);
		grid->tileShadowTemplate = *Engine::Resources::LoadTemplate(TileTunables::TILE_SHADOW_TEMPLATE);
		grid->playAudio = [this](const std::string& id) { sounds.push_back(id); };
		// A fixed seed, set before Initialize, makes the grid's random choices repeatable.
		grid->random.seed(7);
		grid->Initialize();
		grid->OnSelectedWordChanged = [this](const std::string& word) { previews.push_back(word); };
		grid->OnWordSelected = [this](const std::string& word, const std::vector<CellPos>& cells) {
			// Both lists grow together, so entry i of each belongs to the same selection.
			words.push_back(word);
			wordCells.push_back(cells);
		};
		// TearDown walks the same ids in the same order to pair them with the tokens; a change
		// here has to be made there too.
		for (const char* id : {"AnimGamePageUI", "FadeOutLevelBeginHint"}) {
			busTokens.push_back(Pelkan::EventManager::Instance().RegisterEventHandler(
			    id, Pelkan::EventManager::EventHandler(std::function<void(const Engine::Args&)>(
			            [this, id](const Engine::Args&) { busEvents.push_back(id); }))));
		}
	}

	void TearDown() override {
		int i = 0;
		for (const char* id : {"AnimGamePageUI", "FadeOutLevelBeginHint"}) {
			Pelkan::EventManager::Instance().UnRegisterEventHandler(id, busTokens[i++]);
		}
		// Running tweens are stopped while the app and the objects they move still exist.
		Engine::Tweens::KillAll();
		Pelkan::SaveStoreHook::Register = nullptr;
		Pelkan::SaveStoreHook::LoadSave = nullptr;
		Engine::UISystem::Uninstall(*app);
		QuillTest::ResetPointer();
		Engine::Resources::ResetForTests();
		// Last, since uninstalling the UI needs a live app.
		app.reset();
	}

	static std::shared_ptr<const Engine::Sprite> Solid(const std::string& name, uint32_t rgb) {
		std::vector<uint8_t> pixels;
		for (int i = 0; i < 4 * 4; ++i) {
			// Red, green and blue come from the three low bytes of rgb; 0x808080 gives 128, 128,
			// 128 with full alpha.
			pixels.insert(pixels.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
			                             static_cast<uint8_t>(rgb), 255});
		}
		return std::make_shared<Engine::Sprite>(name, std::make_shared<Engine::ImageData>(4, 4, pixels));
	}

	static std::shared_ptr<Theme> MakeTheme(const std::string& id, const std::string& prefix) {
		auto theme = std::make_shared<Theme>();
		theme->Id = id;
		theme->Name = id;
		for (const char* look : {"GridTileNormal", "GridTileSelected", "GridTileHint", "WordTileBkg"}) {
			ThemeItem item{look};
			item.element->skinType = SkinType::Resource;
			item.element->sprite = Solid(prefix + look, 0x808080);
			theme->themeItems.push_back(item);
		}
		return theme;
	}

	// Two themes whose tile sprites are named "<theme>:<element>".
	static ThemeManager* MakeThemes() {
		Engine::GameObject* object = Engine::GameObject::Create("ThemeManager");
		// The object stays inactive until the themes are assigned, and is initialised once active
		// again.
		object->SetActive(false);
		auto* manager = object->AddComponent<ThemeManager>();
		manager->themes = {MakeTheme("One", "one:"), MakeTheme("Two", "two:")};
		object->SetActive(true);
		manager->Initial();
		return manager;
	}

	static std::string SpriteName(const GridLetterTile* tile) {
		auto sprite = tile->backgroundImage->sprite();
		return sprite ? sprite->name() : "";
	}

	// Lays the board out, lets it drop in and makes the tiles take input, as the view does.
	std::shared_ptr<LevelSaveData> Show(const BoardData& board, int levelNumber = 30) {
		auto state = std::make_shared<LevelSaveData>(LevelData{});
		state->boardData = std::make_shared<BoardData>(board);
		// Goes in before Setup, since the number of entry sounds depends on the level.
		grid->levelNumber = levelNumber;
		grid->Setup(state);
		Settle();
		grid->SetAllTileInteractable(true);
		// Forgets the sounds of the entry drop, so a test counts what it causes itself.
		sounds.clear();
		return state;
	}

	// Frames until nothing moves, and a few more for the routines that wait on it.
	void Settle(int atMostFrames = 600) {
		// Runs 150 frames even with nothing moving, as a waiting routine may start tiles later,
		// and gives up at atMostFrames. With the default that makes 155 to 605 frames in total, so
		// a return does not prove that the tiles stand still.
		for (int i = 0; i < atMostFrames && (grid->numTilesMoving > 0 || i < 150); ++i) {
			Frame();
		}
		Frames(5);
	}

	Engine::Vector2 ScreenOf(int row, int col) const {
		return grid->GridRect()->LocalToScreenPoint(grid->GetCellPosition(row, col));
	}

	// The letters the cells hold, in the board's text form.
	std::vector<std::string> CellRows() const {
		std::vector<std::string> rows;
		for (int row = grid->Rows() - 1; row >= 0; --row) {
			std::string text;
			for (const GridCell& cell : grid->grid[row]) {
				// The cell's blank flag decides here, not its letter.
				text += cell.isBlank ? '.' : static_cast<char>(cell.letter);
			}
			rows.push_back(text);
		}
		return rows;
	}

	static std::vector<std::string> BoardRows(const BoardData& board) {
		std::vector<std::string> rows;
		for (int row = board.rows - 1; row >= 0; --row) {
			std::string text;
			for (char16_t c : board.board[row]) {
				text += c == 0 ? '.' : static_cast<char>(c);
			}
			rows.push_back(text);
		}
		return rows;
	}

	// Every tile stands on its cell's place, named after it.
	void ExpectTilesOnTheirCells() const {
		for (const auto& row : grid->grid) {
			for (const GridCell& cell : row) {
				if (!cell.letterTile) {
					continue;
				}
				Engine::Vector2 place = grid->GetCellPosition(cell.row, cell.col);
				Engine::Vector2 at = cell.letterTile->RectT()->anchoredPosition();
				EXPECT_NEAR(at.x, place.x, 0.01) << cell.TileName();
				EXPECT_NEAR(at.y, place.y, 0.01) << cell.TileName();
			}
		}
	}

	// Tiles handed out by the pool (not waiting in it).
	int TilesInUse() const {
		int count = 0;
		for (const auto& marker : grid->letterTilePool->poolObjects) {
			// Empty pool slots are skipped; the condition adds 0 or 1.
			count += marker && !marker->isInPool;
		}
		return count;
	}

	int CountSound(const std::string& id) const {
		return static_cast<int>(std::count(sounds.begin(), sounds.end(), id));
	}

	// Points to a component created in SetUp, as themes does; the fixture deletes neither.
	GridHandler* grid = nullptr;
	ThemeManager* themes = nullptr;
	std::vector<std::string> sounds;
	std::vector<std::string> previews;
	std::vector<std::string> words;
	std::vector<std::vector<CellPos>> wordCells;
	std::vector<std::string> busEvents;
	std::vector<uint64_t> busTokens;
};

} // namespace Gridwell::Testing
