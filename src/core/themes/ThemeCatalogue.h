#pragma once

#include "core/themes/Theme.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Gridwell {

class ThemeManager;

// Reads the theme catalogue shipped with the game: a JSON text asset {"themes": [...], "commonItems":
// [...]}. A theme has "Id", "Name", "Thumbnail" (a sprite path), "SortIndex", "StartLevel",
// "UnlockLevel" and "themeItems"; an item has "id" and its skin: "skinType" and "direction" by name,
// "beginColor" and "endColor" as "#RRGGBB" or "#RRGGBBAA", "colorScale", "sprite" (a sprite path) and
// "prefab" (the path of an object template, looked up when it is built). A common group has "themeIds"
// and "themeItems". Main thread only.
class ThemeCatalogue {
public:
	static constexpr std::string_view DefaultPath = "Themes/Themes";

	struct Contents {
		std::vector<std::shared_ptr<Theme>> themes;
		std::vector<CommonThemItems> commonItems;
	};

	// Null, with a log line, when the asset is missing or malformed.
	static std::unique_ptr<Contents> Load(std::string_view path = DefaultPath);
	static std::unique_ptr<Contents> Parse(const std::string& text);
	// Sets the catalogue of a registry that is not initialised yet; false when nothing could be read.
	static bool LoadInto(ThemeManager& manager, std::string_view path = DefaultPath);
};

} // namespace Gridwell
