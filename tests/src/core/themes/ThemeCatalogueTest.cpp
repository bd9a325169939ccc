/*
 * Checks that the shipped theme catalogue gives each listed element a skin in each of its themes,
 * and that bad or absent catalogues are refused with their failure reported by the return value.
 * The first test loads the catalogue into an empty manager, activates the themes one after another
 * and collects what they show. The second passes broken text straight to the parser, then tries to
 * load a name that does not exist.
 */
#include "core/themes/ThemeCatalogue.h"

#include "ThemeFixture.h"
#include "platform/base/Console.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <set>

using namespace Gridwell;

namespace {

// The element ids the game's views ask the themes for.
const char* const ELEMENTS[] = {"Background",   "TopBar",      "PopupPanel", "ButtonPrimary",  "ButtonSecondary",
                                "ButtonText",   "TitleText",   "BodyText",   "GridTileNormal", "GridTileSelected",
                                "GridTileHint", "WordTileBkg", "WheelBkg",   "ProgressFill",   "QuotesGameColor"};

// The colour in the middle of a sprite's region.
std::array<uint8_t, 4> Middle(const Engine::Sprite& sprite) {
	const Engine::ImageData& image = *sprite.Image();
	const Engine::RectF r = sprite.rect();
	// A region without width or height falls back to the whole image: x = 10 with width 20 gives
	// 20, while width 0 in an image 64 wide gives 32.
	const int x = static_cast<int>(r.width > 0 ? r.x + r.width / 2 : image.Width() / 2.0f);
	const int y = static_cast<int>(r.height > 0 ? r.y + r.height / 2 : image.Height() / 2.0f);
	const size_t at = (static_cast<size_t>(y) * image.Width() + x) * 4;
	return {image.Pixels()[at], image.Pixels()[at + 1], image.Pixels()[at + 2], image.Pixels()[at + 3]};
}

using ThemeCatalogueTest = ThemeFixture;

} // namespace

TEST_F(ThemeCatalogueTest, TheShippedThemesCoverEveryElementWithVisiblyDifferentLooks) {
	Engine::Console::Capture capture;
	ThemeManager* manager = MakeManager({});
	ASSERT_TRUE(ThemeCatalogue::LoadInto(*manager));
	manager->Initial();
	ASSERT_GE(manager->Themes.size(), 3u);
	std::set<std::string> ids;
	std::set<std::array<uint8_t, 4>> backgrounds;
	for (const auto& theme : manager->Themes) {
		SCOPED_TRACE(theme->Id);
		// The insertion reports false for an id seen before, so this catches duplicates.
		EXPECT_TRUE(ids.insert(theme->Id).second);
		EXPECT_FALSE(theme->Name.empty());
		EXPECT_TRUE(theme->Thumbnail);
		manager->SetActiveTheme(theme, false);
		for (const char* element : ELEMENTS) {
			std::shared_ptr<SkinElement> skin = manager->GetSkin(element);
			// Fatal, because the next line dereferences the skin. Only skins of type Resource need
			// a sprite.
			ASSERT_TRUE(skin) << element;
			EXPECT_TRUE(skin->skinType != SkinType::Resource || skin->sprite) << element;
		}
		// GetSkin answers for the active theme, so this has to follow the activation above. The
		// set drops equal colours, and its size matches the theme count only if all backgrounds
		// differ.
		backgrounds.insert(Middle(*manager->GetSkin("Background")->sprite));
	}
	EXPECT_EQ(backgrounds.size(), manager->Themes.size());
	EXPECT_FALSE(capture.Contains("[ERROR]"));

	// The levels shipped with the catalogue are the ones the unlock table gives.
	std::vector<std::pair<int, int>> shipped;
	// The levels are copied first, since AssignLevelRanges overwrites them in the same theme
	// objects.
	for (const auto& theme : manager->Themes) {
		shipped.emplace_back(theme->StartLevel, theme->UnlockLevel);
	}
	ThemeManager::AssignLevelRanges(manager->Themes);
	for (size_t i = 0; i < shipped.size(); ++i) {
		EXPECT_EQ(shipped[i], (std::pair<int, int>{manager->Themes[i]->StartLevel, manager->Themes[i]->UnlockLevel}));
	}
}

TEST_F(ThemeCatalogueTest, ABrokenCatalogueIsReportedAndReadsNothing) {
	struct Case {
		const char* name;
		const char* text;
	};
	// Truncated text, a number in place of the list, and a number in place of an id string.
	const Case cases[] = {
	    {"not JSON", "{\"themes\": ["},
	    {"no list", "{\"themes\": 3}"},
	    {"a wrong kind", "{\"themes\": [{\"Id\": 7}]}"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Engine::Console::Capture capture;
		EXPECT_FALSE(ThemeCatalogue::Parse(c.text));
		EXPECT_TRUE(capture.Contains("theme catalogue"));
	}
	Engine::Console::Capture capture;
	ThemeManager* manager = MakeManager({MakeTheme("kept", 0)});
	// The failed load must leave the theme that was already there.
	EXPECT_FALSE(ThemeCatalogue::LoadInto(*manager, "Themes/NoSuchCatalogue"));
	EXPECT_EQ(manager->themes.size(), 1u);
}
