#pragma once

#include <string_view>

namespace Gridwell {

// Every tunable of the letter tiles and the grid's pieces in one place: the registered tile and shadow
// templates take their values from here, so timings and theme ids are changed once.
struct TileTunables {
	// Template paths.
	static constexpr std::string_view GRID_TILE_TEMPLATE = "Prefabs/GridLetterTile";
	static constexpr std::string_view TILE_SHADOW_TEMPLATE = "Prefabs/GridTileShadow";
	static constexpr std::string_view WORD_TILE_TEMPLATE = "Prefabs/WordLetterTile";

	// Natural size of a grid tile and its shadow, in canvas units.
	static constexpr float GRID_TILE_WIDTH = 150;
	static constexpr float GRID_TILE_HEIGHT = 150;
	static constexpr float SHADOW_HEIGHT = 40;
	static constexpr float WORD_TILE_SIZE = 64;

	// Theme element ids of the three grid-tile backgrounds and the word tile.
	static constexpr std::string_view NORMAL_BKG_THEME_ID = "GridTileNormal";
	static constexpr std::string_view SELECTED_BKG_THEME_ID = "GridTileSelected";
	static constexpr std::string_view HINT_BKG_THEME_ID = "GridTileHint";
	static constexpr std::string_view WORD_BKG_THEME_ID = "WordTileBkg";

	// The looks a tile starts with, the first theme's, kept while a theme lacks an element.
	static constexpr std::string_view DEFAULT_NORMAL_BKG = "Images/SpriteSheets/Themes/Meadow_TileNormal";
	static constexpr std::string_view DEFAULT_SELECTED_BKG = "Images/SpriteSheets/Themes/Meadow_TileSelected";
	static constexpr std::string_view DEFAULT_HINT_BKG = "Images/SpriteSheets/Themes/Meadow_TileHint";

	// Grid tile motion.
	static constexpr int SHAKE_AMOUNT = 4;
	static constexpr float SHAKE_FORCE = 12;
	static constexpr float SHAKE_ANIM_DURATION = 0.05f;
	static constexpr int TWIST_AMOUNT = 3;
	static constexpr float TWIST_FORCE = 12;
	static constexpr float TWIST_ANIM_DURATION = 0.06f;
	static constexpr int PULSE_AMOUNT = 1;
	static constexpr float PULSE_FORCE = 1.15f;
	static constexpr float PULSE_ANIM_DURATION = 0.16f;
	static constexpr float FADE_ANIM_DURATION = 0.25f;
	static constexpr float MOVE_ANIM_DURATION = 0.25f;
	static constexpr float HINT_ANIM_DURATION = 0.5f;

	// Word tile reveal.
	static constexpr float WORD_FADE_ANIM_DURATION = 0.2f;
	static constexpr float WORD_START_DELAY = 0.05f;
	static constexpr float WORD_HINT_ANIM_DURATION = 0.5f;
	static constexpr float WORD_HINT_PULSE_SCALE = 1.3f;

	// Seconds between two drop sounds of a board's entry.
	static constexpr float SOUND_INTERVAL = 0.025f;
};

} // namespace Gridwell
