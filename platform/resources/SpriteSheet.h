#pragma once

#include "platform/render/Sprite.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// A JSON sheet of sprites: {"sprites": [entry, ...]}. An entry is a region of an image file
// ({"name", "image": path relative to the sheet's folder, optional "x", "y", "width", "height"}) or a
// drawn shape ({"name", "shape": "roundrect" | "circle" | "gradient" | "rect", "width", "height",
// "radius", "corners": the rounded ones of "topLeft", "topRight", "bottomRight", "bottomLeft" (all by
// default), "fill", "gradient": {"from", "to", "direction": "vertical" | "horizontal"}, "stroke",
// "strokeWidth", "glyph", "glyphColor", "glyphScale"}). Either may add "border": [left, bottom, right,
// top] for 9-slicing and "pivot": [x, y]; a rounded rectangle slices at its corners by default.
// Colours are "#RRGGBB" or "#RRGGBBAA". Shapes are drawn into pixels when the sprite is first drawn
// or its pixels are read.
class SpriteSheet {
public:
	// Null, with a log line, when the file is missing or not a sheet.
	static std::shared_ptr<SpriteSheet> Load(const std::filesystem::path& file);
	// From JSON text; images are found relative to folder.
	static std::shared_ptr<SpriteSheet> Parse(const std::string& json, const std::filesystem::path& folder,
	                                          const std::string& sheetName);

	std::vector<std::string> Names() const;
	bool Has(const std::string& name) const;
	// Null, with a log line, when there is no such entry or its image is missing.
	std::shared_ptr<const Sprite> Get(const std::string& name);

	// Draws a shape entry into pixels at once (Get defers the same drawing until first use).
	struct Shape {
		std::string kind;
		int width = 64;
		int height = 64;
		float radius = 0;
		// Which corners of a rounded rectangle are rounded: top left, top right, bottom right, bottom left.
		std::array<bool, 4> corners{true, true, true, true};
		Color fill = Color::White();
		std::optional<Color> gradientFrom, gradientTo;
		bool gradientVertical = true;
		std::optional<Color> stroke;
		float strokeWidth = 0;
		std::string glyph;
		Color glyphColor = Color::White();
		float glyphScale = 0.6f;
	};
	static std::shared_ptr<ImageData> Draw(const Shape& shape);

private:
	struct Entry {
		std::string name;
		std::string image;
		RectF region;
		std::optional<Shape> shape;
		std::optional<SpriteBorder> border;
		float pivot[2] = {0.5f, 0.5f};
		std::shared_ptr<const Sprite> made;
	};

	std::string sheetName;
	std::filesystem::path folder;
	std::vector<Entry> entries;
};

} // namespace Engine
