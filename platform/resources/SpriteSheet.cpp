/*
 * Turns a JSON description into sprites, which are either regions of image files or shapes
 * computed pixel by pixel. Parse checks the text and fills a list of entries without opening an
 * image or drawing; Load reads a file and hands its text to Parse. Get finds an entry by name,
 * builds its sprite on the first successful request and keeps it in the entry for later calls.
 * Shapes pass through Clamped to PixelsOf, which measures how far pixel centres lie from the
 * outline, turns that distance into coverage, fill and stroke, and lays the glyph on top.
 */
#include "platform/resources/SpriteSheet.h"

#include "platform/base/Console.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/SafePath.h"
#include "platform/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

namespace Engine {

namespace {

// Anything but "#RRGGBB" or "#RRGGBBAA" gives nullopt, including the null that Parse passes for a
// missing key, so the caller chooses the default.
std::optional<Color> ParseColor(const nlohmann::json& value) {
	if (!value.is_string()) {
		return std::nullopt;
	}
	const std::string hex = value.get<std::string>();
	if (hex.size() != 7 && hex.size() != 9) {
		return std::nullopt;
	}
	if (hex[0] != '#' || hex.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
		return std::nullopt;
	}
	// The checks above leave six or eight hex digits, so the value fits 32 bits. "#FF800080"
	// splits into the colour 0xFF8000 and the alpha byte 0x80, which is 128/255 or about 0.5.
	const unsigned long bits = std::stoul(hex.substr(1), nullptr, 16);
	if (hex.size() == 7) {
		return Color::FromRgb(static_cast<uint32_t>(bits));
	}
	return Color::FromRgb(static_cast<uint32_t>(bits >> 8), (bits & 0xFF) / 255.0f);
}

// The rounded corners named in the list; false (corners left as they were) for a list with another name.
bool ParseCorners(const nlohmann::json& value, std::array<bool, 4>& corners) {
	// The order is that of Shape::corners and of the index picked in Distance: clockwise from the
	// top left. Change all three together.
	static constexpr std::array<std::string_view, 4> NAMES = {"topLeft", "topRight", "bottomRight", "bottomLeft"};
	if (!value.is_array())
		return false;
	// Collected apart from corners so that a bad name late in the list changes nothing. An empty
	// list is accepted and makes every corner square.
	std::array<bool, 4> named{};
	for (const nlohmann::json& item : value) {
		const auto found =
		    item.is_string() ? std::find(NAMES.begin(), NAMES.end(), item.get<std::string>()) : NAMES.end();
		if (found == NAMES.end())
			return false;
		named[static_cast<size_t>(found - NAMES.begin())] = true;
	}
	corners = named;
	return true;
}

// Linear in each channel, alpha included. t is not clamped here; the callers keep it between 0 and
// 1.
Color Mix(Color a, Color b, float t) {
	return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Straight-alpha "over".
void Blend(uint8_t* pixel, Color c, float coverage) {
	const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
	// Leaving here also keeps out above zero for the division below.
	if (a <= 0) {
		return;
	}
	const float below = pixel[3] / 255.0f;
	// Half-covered white over opaque black: a is 0.5, below and out are 1, so each channel mixes
	// to 0.5 and is stored as 128.
	const float out = a + below * (1 - a);
	const float channels[3] = {c.r, c.g, c.b};
	for (int i = 0; i < 3; ++i) {
		const float mixed = (channels[i] * a + pixel[i] / 255.0f * below * (1 - a)) / out;
		pixel[i] = static_cast<uint8_t>(std::lround(std::clamp(mixed, 0.0f, 1.0f) * 255));
	}
	pixel[3] = static_cast<uint8_t>(std::lround(out * 255));
}

enum class Outline { Rect, Circle, RoundRect };

// Any kind other than "circle" and "roundrect" has a plain rectangle's outline, "gradient"
// included; the gradient colours are handled separately in PixelsOf.
Outline OutlineOf(const SpriteSheet::Shape& shape) {
	if (shape.kind == "circle") {
		return Outline::Circle;
	}
	return shape.kind == "roundrect" ? Outline::RoundRect : Outline::Rect;
}

// Signed distance from a pixel centre to the shape's edge (negative inside). The outline is worked out
// once per shape, not per pixel: a shape is drawn when first shown, often in the middle of a frame.
float Distance(const SpriteSheet::Shape& shape, Outline outline, float x, float y) {
	const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
	if (outline == Outline::Circle) {
		// The circle is centred and spans the shorter side, so a 100 by 40 shape gets a radius of
		// 20. The shape's own radius is not used.
		const float r = std::min(w, h) / 2;
		return std::hypot(x - w / 2, y - h / 2) - r;
	}
	if (outline == Outline::RoundRect) {
		// Each quarter takes its own corner's radius; a square corner is a radius of 0.
		const bool top = y < h / 2, left = x < w / 2;
		const bool rounded = shape.corners[top ? (left ? 0 : 1) : (left ? 3 : 2)];
		// Capped at half the shorter side so that neighbouring arcs cannot overlap.
		const float r = rounded ? std::clamp(shape.radius, 0.0f, std::min(w, h) / 2) : 0.0f;
		// How far the point lies past the centre of its corner's arc on each axis. For 100 by 40
		// with radius 10, the point (95.5, 4.5) gives 5.5 and 5.5, a length of about 7.78 and so a
		// distance of about -2.22: inside.
		const float qx = std::fabs(x - w / 2) - (w / 2 - r), qy = std::fabs(y - h / 2) - (h / 2 - r);
		// Off the corners the length below is one of its sides, exactly.
		if (qx <= 0 || qy <= 0) {
			return std::max(qx, qy) - r;
		}
		return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
	}
	// The outermost pixel centres are half a pixel inside, at -0.5, so an unstroked rectangle is
	// solid right up to its border, with no softened edge.
	return std::max(std::max(-x, x - w), std::max(-y, y - h));
}

// "Over" on a clear pixel: the same sums as Blend with nothing below.
void BlendOnClear(uint8_t* pixel, Color c, float coverage) {
	const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
	// Returns before the division by a, leaving the pixel's bytes as they were.
	if (a <= 0) {
		return;
	}
	const float channels[3] = {c.r, c.g, c.b};
	for (int i = 0; i < 3; ++i) {
		const float mixed = channels[i] * a / a;
		pixel[i] = static_cast<uint8_t>(std::lround(std::clamp(mixed, 0.0f, 1.0f) * 255));
	}
	pixel[3] = static_cast<uint8_t>(std::lround(a * 255));
}

// Renders the glyph in white, then uses its alpha as a mask for glyphColor, centred on the shape.
// A missing font or a failed render costs the glyph and logs a warning; the shape's pixels stay as
// drawn.
void DrawGlyph(std::vector<uint8_t>& pixels, const SpriteSheet::Shape& shape) {
	std::shared_ptr<Font> font = Font::Default();
	// Truncated to whole units, but at least 1: a 64 by 48 shape at scale 0.6 asks for size 28.
	const int size = std::max(1, static_cast<int>(std::min(shape.width, shape.height) * shape.glyphScale));
	TTF_Font* face = font ? font->At(size, true) : nullptr;
	SDL_Surface* glyph =
	    face ? TTF_RenderUTF8_Blended(face, shape.glyph.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
	SDL_Surface* rgba = glyph ? SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
	if (!rgba) {
		Console::Warning("Sprite sheet: glyph \"" + shape.glyph + "\" not drawn.");
		// SDL_FreeSurface ignores null, so this serves both a failed render and a failed
		// conversion.
		SDL_FreeSurface(glyph);
		return;
	}
	const int left = (shape.width - rgba->w) / 2, top = (shape.height - rgba->h) / 2;
	for (int row = 0; row < rgba->h; ++row) {
		// Rows are stepped by pitch, since SDL may pad them beyond four bytes per pixel.
		const auto* source = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(row) * rgba->pitch;
		for (int column = 0; column < rgba->w; ++column) {
			const int x = left + column, y = top + row;
			// A glyph larger than the shape starts at a negative offset; what falls outside the
			// buffer is cut off.
			if (x < 0 || y < 0 || x >= shape.width || y >= shape.height) {
				continue;
			}
			Blend(&pixels[(static_cast<size_t>(y) * shape.width + x) * 4], shape.glyphColor,
			      source[column * 4 + 3] / 255.0f);
		}
	}
	SDL_FreeSurface(rgba);
	SDL_FreeSurface(glyph);
}

} // namespace

namespace {

// The shape's size as drawn: at least one pixel, at most 4096 a side.
SpriteSheet::Shape Clamped(const SpriteSheet::Shape& shape) {
	SpriteSheet::Shape s = shape;
	// PixelsOf relies on sides of at least 1 for its buffers and gradient steps. The upper limit
	// holds the pixel buffer to 4096 x 4096 x 4 bytes, 64 MiB.
	s.width = std::clamp(shape.width, 1, 4096);
	s.height = std::clamp(shape.height, 1, 4096);
	return s;
}

// Whether a pixel centre at (x, y) is surely at least depth inside a circle shape's edge (1) or surely
// outside its half-pixel rim (-1); 0 when only the exact distance tells. Saves the square root for the
// pixels a ring away from the edge, which give the same colour either way.
int CircleSide(const SpriteSheet::Shape& shape, float x, float y, float depth) {
	const float r = std::min(static_cast<float>(shape.width), static_cast<float>(shape.height)) / 2;
	const float dx = x - static_cast<float>(shape.width) / 2, dy = y - static_cast<float>(shape.height) / 2;
	const float squared = dx * dx + dy * dy;
	const float inner = r - depth, outer = r + 0.5f;
	// With a thick stroke on a small circle inner is negative and its square would wrongly accept
	// the centre, hence the sign check. The 0.999 and 1.001 factors leave room for rounding;
	// pixels in that margin go to the exact distance.
	if (inner > 0 && squared <= inner * inner * 0.999f) {
		return 1;
	}
	return squared >= outer * outer * 1.001f ? -1 : 0;
}

// Expects a shape that has been through Clamped. Works in three stages: one finished colour per
// gradient step, then the outline pixel by pixel, then the glyph.
std::vector<uint8_t> PixelsOf(const SpriteSheet::Shape& s) {
	const int w = s.width, h = s.height;
	const Outline outline = OutlineOf(s);
	// Both ends are needed; with one missing or unreadable the plain fill is used.
	const bool gradient = s.gradientFrom && s.gradientTo;
	const bool stroked = s.stroke && s.strokeWidth > 0;
	// Deeper than this inside the edge a pixel is fully covered and clear of the stroke band: its colour
	// is the fill's (of its row or column for a gradient), worked out once.
	const float depth = stroked ? std::max(0.5f, s.strokeWidth + 0.5f) : 0.5f;
	const int stops = !gradient ? 1 : s.gradientVertical ? h : w;
	std::vector<Color> fills(static_cast<size_t>(stops), s.fill);
	std::vector<std::array<uint8_t, 4>> solid(static_cast<size_t>(stops), std::array<uint8_t, 4>{0, 0, 0, 0});
	for (int i = 0; i < stops; ++i) {
		if (gradient) {
			// Sampled at the middle of the row or column: a height of 4 gives 0.125, 0.375, 0.625
			// and 0.875, so the pure end colours are approached but not reached.
			fills[i] = Mix(*s.gradientFrom, *s.gradientTo, (i + 0.5f) / (s.gradientVertical ? h : w));
		}
		BlendOnClear(solid[i].data(), fills[i], 1);
	}
	std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0);
	for (int y = 0; y < h; ++y) {
		for (int x = 0; x < w; ++x) {
			const float px = x + 0.5f, py = y + 0.5f;
			const int stop = !gradient ? 0 : s.gradientVertical ? y : x;
			uint8_t* pixel = &pixels[(static_cast<size_t>(y) * w + x) * 4];
			const int side = outline == Outline::Circle ? CircleSide(s, px, py, depth) : 0;
			if (side < 0) {
				continue;
			}
			// A pixel known to be deep inside gets exactly -depth, which sends it into the solid
			// branch below.
			const float d = side > 0 ? -depth : Distance(s, outline, px, py);
			if (d <= -depth) {
				std::memcpy(pixel, solid[stop].data(), 4);
				continue;
			}
			// The edge is softened over one pixel: a centre on the edge is half covered, one half
			// a pixel outside not at all.
			const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
			if (coverage <= 0) {
				continue;
			}
			Color c = fills[stop];
			if (stroked) {
				// Inside the stroke band the stroke colour wins, blended at its inner edge.
				const float band = std::clamp(d + s.strokeWidth + 0.5f, 0.0f, 1.0f);
				// With a stroke width of 2, band is 0 at a distance of -2.5, 0.5 at -2 and 1 from
				// -1.5 outwards. The 0 matches depth, so the solid interior joins without a step.
				c = Mix(c, *s.stroke, band);
			}
			BlendOnClear(pixel, c, coverage);
		}
	}
	// Must come last, as the outline pass overwrites pixels instead of blending over them. The
	// glyph is bounded by the buffer, not by the outline.
	if (!s.glyph.empty()) {
		DrawGlyph(pixels, s);
	}
	return pixels;
}

} // namespace

std::shared_ptr<ImageData> SpriteSheet::Draw(const Shape& shape) {
	const Shape s = Clamped(shape);
	return std::make_shared<ImageData>(s.width, s.height, PixelsOf(s));
}

std::shared_ptr<SpriteSheet> SpriteSheet::Load(const std::filesystem::path& file) {
	std::optional<std::string> text = ReadFile(file);
	if (!text) {
		Console::Warning("Sprite sheet \"" + file.string() + "\" not found.");
		return nullptr;
	}
	return Parse(*text, file.parent_path(), file.stem().string());
}

std::shared_ptr<SpriteSheet> SpriteSheet::Parse(const std::string& json, const std::filesystem::path& folder,
                                                const std::string& name) {
	// With exceptions turned off, malformed JSON comes back as a discarded value and is reported
	// like any other text that is not a sheet.
	nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
	if (document.is_discarded() || !document.is_object() || !document.contains("sprites") ||
	    !document["sprites"].is_array()) {
		Console::Warning("Sprite sheet \"" + name + "\" is not a sheet: it needs a \"sprites\" array.");
		return nullptr;
	}
	auto sheet = std::make_shared<SpriteSheet>();
	sheet->sheetName = name;
	sheet->folder = folder;
	for (const nlohmann::json& item : document["sprites"]) {
		if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) {
			Console::Warning("Sprite sheet \"" + name + "\": an entry without a name is skipped.");
			continue;
		}
		Entry entry;
		entry.name = item["name"].get<std::string>();
		const int width = item.value("width", 64), height = item.value("height", 64);
		if (item.contains("image") && item["image"].is_string()) {
			entry.image = item["image"].get<std::string>();
			// The width and height count only when "x" is given; otherwise the region's size is 0
			// by 0, whatever the entry says.
			entry.region = {item.value("x", 0.0f), item.value("y", 0.0f),
			                item.contains("x") ? static_cast<float>(width) : 0.0f,
			                item.contains("x") ? static_cast<float>(height) : 0.0f};
		} else {
			Shape shape;
			shape.kind = item.value("shape", std::string("rect"));
			shape.width = width;
			shape.height = height;
			shape.radius = item.value("radius", 0.0f);
			if (item.contains("corners") && !ParseCorners(item["corners"], shape.corners))
				Console::Warning(
				    "Sprite sheet \"" + name + "\": \"" + entry.name +
				    "\" has corners other than topLeft, topRight, bottomRight, bottomLeft; all are rounded.");
			shape.fill = ParseColor(item.value("fill", nlohmann::json())).value_or(Color::White());
			if (item.contains("gradient") && item["gradient"].is_object()) {
				const nlohmann::json& g = item["gradient"];
				shape.gradientFrom = ParseColor(g.value("from", nlohmann::json()));
				shape.gradientTo = ParseColor(g.value("to", nlohmann::json()));
				shape.gradientVertical = g.value("direction", std::string("vertical")) != "horizontal";
			}
			shape.stroke = ParseColor(item.value("stroke", nlohmann::json()));
			shape.strokeWidth = item.value("strokeWidth", 0.0f);
			shape.glyph = item.value("glyph", std::string());
			shape.glyphColor = ParseColor(item.value("glyphColor", nlohmann::json())).value_or(Color::White());
			shape.glyphScale = item.value("glyphScale", 0.6f);
			if (shape.kind == "roundrect") {
				// The slice must clear the arc and the stroke: radius 12.5 with stroke 2 gives 15
				// on all four sides. An explicit "border" below replaces it.
				const float edge = std::ceil(shape.radius + shape.strokeWidth);
				entry.border = SpriteBorder{edge, edge, edge, edge};
			}
			entry.shape = shape;
		}
		if (item.contains("border") && item["border"].is_array() && item["border"].size() == 4) {
			const auto& b = item["border"];
			entry.border = SpriteBorder{b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()};
		}
		if (item.contains("pivot") && item["pivot"].is_array() && item["pivot"].size() == 2) {
			entry.pivot[0] = item["pivot"][0].get<float>();
			entry.pivot[1] = item["pivot"][1].get<float>();
		}
		// Repeated names are kept: Names lists them both, while Get finds the first.
		sheet->entries.push_back(std::move(entry));
	}
	return sheet;
}

std::vector<std::string> SpriteSheet::Names() const {
	std::vector<std::string> names;
	for (const Entry& entry : entries) {
		names.push_back(entry.name);
	}
	return names;
}

bool SpriteSheet::Has(const std::string& name) const {
	return std::any_of(entries.begin(), entries.end(), [&name](const Entry& e) { return e.name == name; });
}

std::shared_ptr<const Sprite> SpriteSheet::Get(const std::string& name) {
	auto found = std::find_if(entries.begin(), entries.end(), [&name](const Entry& e) { return e.name == name; });
	if (found == entries.end()) {
		Console::Warning("Sprite sheet \"" + sheetName + "\" has no sprite \"" + name + "\".");
		return nullptr;
	}
	// Holding the sprite here gives repeated calls the same object and keeps it alive as long as
	// the sheet.
	if (found->made) {
		return found->made;
	}
	std::shared_ptr<const ImageData> image;
	if (found->shape) {
		// Drawn when first shown: a sheet's shapes (every theme's, say) are mostly never on screen.
		const Shape shape = Clamped(*found->shape);
		// The size is known at once, while the pixels wait for the callback. It captures its own
		// copy of the clamped shape, so it does not depend on the sheet or its entries still
		// existing.
		image = std::make_shared<ImageData>(shape.width, shape.height,
		                                    std::function<std::vector<uint8_t>()>([shape] { return PixelsOf(shape); }));
	} else if (std::optional<std::filesystem::path> file = SafeJoin(folder, found->image, true)) {
		image = ImageData::Load(*file);
	} else {
		Console::Warning("Sprite sheet \"" + sheetName + "\": image path \"" + found->image + "\" is refused.");
	}
	// Nothing is stored on failure, so a later call tries the image again.
	if (!image) {
		return nullptr;
	}
	found->made = std::make_shared<Sprite>(found->name, image, found->region, found->border.value_or(SpriteBorder{}),
	                                       found->pivot[0], found->pivot[1]);
	return found->made;
}

} // namespace Engine
