#pragma once

#include "platform/render/Color.h"
#include "platform/render/Sprite.h"
#include "platform/scene/ObjectTemplate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Gridwell {

enum class SkinType : int32_t { None = 0, Color = 1, Resource = 2, Prefab = 3, Combi = 4 };

// The axis of a skin's colour gradient.
enum class Direction : int32_t { Vertical = 0, Horizontal = 1 };

// One skin: a sprite, an object template built under the element, a two-colour gradient, or all three
// (Combi). Owned by the catalogue and shared with the controls that show it.
struct SkinElement {
	SkinType skinType = SkinType::Resource;
	Gridwell::Direction direction = Gridwell::Direction::Vertical;
	Engine::Color beginColor = Engine::Color::White();
	Engine::Color endColor = Engine::Color::White();
	// Added to the gradient position; a positive value moves every vertex toward beginColor.
	float colorScale = 0;
	std::shared_ptr<const Engine::Sprite> sprite;
	// Empty when the skin has no template.
	Engine::ObjectTemplate prefab;
};

// One element of a theme: the element id and its skin.
struct ThemeItem {
	std::string id;
	std::shared_ptr<SkinElement> element = std::make_shared<SkinElement>();
};

// Items that several themes share.
struct CommonThemItems {
	// Theme ids separated by commas.
	std::string themeIds;
	std::vector<ThemeItem> themeItems;
};

// A theme of the catalogue. The levels come with the catalogue and are set again at start-up from the
// unlock table.
class Theme {
public:
	std::string Id;
	std::string Name;
	std::shared_ptr<const Engine::Sprite> Thumbnail;
	std::vector<ThemeItem> themeItems;
	int32_t SortIndex = 0;
	// Not catalogue data: every theme starts locked.
	bool IsLocked = true;
	int32_t StartLevel = 0;
	// The level whose completion unlocks the theme.
	int32_t UnlockLevel = 0;
};

} // namespace Gridwell
