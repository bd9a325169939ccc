/*
 * Paints small pictures to PNG files and writes the JSON sprite sheets that list them beside
 * sprites described only by shape, colours and a glyph. A drawing starts on a transparent Canvas:
 * shape helpers return a test for whether a point lies inside, colour helpers return the colour at
 * a point, and Fill blends the two, so later calls cover earlier ones. Bytes then turns the canvas
 * into eight-bit RGBA, which EncodePng packs with zlib. WriteSprites drives it all, writes each
 * listed picture before its sheet, and stops at the first file that cannot be written.
 */
#include "Sprites.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <zlib.h>

namespace Gridwell::Content {

namespace {

using Json = nlohmann::ordered_json;

// Channels and alpha run from 0 to 1, and the channels are not multiplied by alpha. The field
// order matters, because colours are built with plain braces as r, g, b, a.
struct Colour {
	double r, g, b, a;
};

// Splits 0xRRGGBB into fractions: 0xFFC940 gives 255/255 = 1.0, 201/255 = 0.79 and 64/255 = 0.25.
Colour Hex(uint32_t rgb, double a = 1.0) {
	return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}

std::string HexText(uint32_t rgb) {
	// Exactly room for the hash, six digits and the closing zero; the mask below keeps the number
	// to six digits.
	char text[8];
	std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
	return text;
}

// The palette every sprite draws from: warm parchment, ink brown, moss green, berry red, honey gold.
constexpr uint32_t PAPER = 0xFFF4DC;
constexpr uint32_t PAPER_DARK = 0xF2D9A6;
constexpr uint32_t INK = 0x5A3B22;
constexpr uint32_t MOSS = 0x6FA35A;
constexpr uint32_t MOSS_DARK = 0x4E7E3E;
constexpr uint32_t BERRY = 0xE0584A;
constexpr uint32_t BERRY_DARK = 0xB23E33;
constexpr uint32_t GOLD = 0xFFC940;
constexpr uint32_t GOLD_DARK = 0xD9982A;
constexpr uint32_t SKY = 0x5DA9E9;
constexpr uint32_t SKY_DARK = 0x3C7FC0;
constexpr uint32_t PLUM = 0x9A6BCB;

// A small RGBA canvas drawn with 4 x 4 samples per pixel, for smooth edges.
class Canvas {
public:
	Canvas(int width, int height)
	    : width(width), height(height), pixels(static_cast<size_t>(width * height), {0, 0, 0, 0}) {}

	// Paints every pixel covered by inside(x, y) with colour(x, y), x and y in pixels.
	void Fill(const std::function<bool(double, double)>& inside, const std::function<Colour(double, double)>& colour) {
		for (int py = 0; py < height; ++py) {
			for (int px = 0; px < width; ++px) {
				int hits = 0;
				for (int sy = 0; sy < 4; ++sy) {
					for (int sx = 0; sx < 4; ++sx) {
						// The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on both
						// axes, so none falls on a pixel border.
						hits += inside(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4) ? 1 : 0;
					}
				}
				if (hits > 0) {
					// The colour is asked for once, at the pixel's centre; only the coverage is
					// sampled 16 times.
					Colour c = colour(px + 0.5, py + 0.5);
					// Coverage becomes alpha: a solid shape that catches 8 of the 16 samples is
					// blended at 0.5, which gives the soft edge.
					Blend(px, py, {c.r, c.g, c.b, c.a * hits / 16.0});
				}
			}
		}
	}

	// Rows from the top, four bytes per pixel in the order r, g, b, a, which is the layout
	// EncodePng takes. Values are clamped before rounding, so a channel slightly outside 0 to 1
	// cannot wrap round in the byte; 0.5 becomes 128.
	std::vector<uint8_t> Bytes() const {
		std::vector<uint8_t> bytes;
		for (const auto& p : pixels) {
			for (double v : {p.r, p.g, p.b, p.a}) {
				bytes.push_back(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
			}
		}
		return bytes;
	}

	const int width;
	const int height;

private:
	// Lays c over the pixel already there. Colours are weighted by their alpha and divided by the
	// combined alpha, so the first paint on an empty pixel keeps its own colour instead of
	// darkening towards the black underneath. Alpha 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
	void Blend(int x, int y, Colour c) {
		Colour& d = pixels[static_cast<size_t>(y * width + x)];
		double a = c.a + d.a * (1 - c.a);
		// With both alphas at zero the divisions below would be by zero, so the pixel stays as it
		// is.
		if (a <= 0) {
			return;
		}
		d.r = (c.r * c.a + d.r * d.a * (1 - c.a)) / a;
		d.g = (c.g * c.a + d.g * d.a * (1 - c.a)) / a;
		d.b = (c.b * c.a + d.b * d.a * (1 - c.a)) / a;
		// Set last, because the three channel lines above still need the old alpha.
		d.a = a;
	}

	std::vector<Colour> pixels;
};

// Like the other shape helpers, returns a test that holds its own copies of the numbers, so it
// stays valid after the call. Comparing squares saves a root, and the rim itself counts as inside.
std::function<bool(double, double)> Circle(double cx, double cy, double r) {
	return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

std::function<bool(double, double)> RoundRect(double x0, double y0, double x1, double y1, double radius) {
	return [=](double x, double y) {
		if (x < x0 || x > x1 || y < y0 || y > y1) {
			return false;
		}
		// How far the point lies beyond the centre of the nearest corner's arc, on each axis, and
		// 0 in the straight middle part. With x0 = y0 = 0 and radius 2, the point (0.5, 0.5) gives
		// 1.5 and 1.5, and 2.25 + 2.25 is above 4, so the corner is cut off there.
		double dx = std::max({x0 + radius - x, 0.0, x - (x1 - radius)});
		double dy = std::max({y0 + radius - y, 0.0, y - (y1 - radius)});
		return dx * dx + dy * dy <= radius * radius;
	};
}

// Counts how many edges a line running from the point towards larger x would cross; an odd count
// means inside. The points are joined in their order and the last is joined to the first, so no
// closing point is needed. An empty list contains nothing, since the loop never runs.
std::function<bool(double, double)> Polygon(std::vector<std::pair<double, double>> points) {
	return [points](double x, double y) {
		bool inside = false;
		for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
			auto [xi, yi] = points[i];
			auto [xj, yj] = points[j];
			// The first test also protects the division: it holds only when the two ends differ in
			// height, so yj - yi is not zero. It counts a corner shared by a rising pair of edges
			// once, not twice.
			if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
				inside = !inside;
			}
		}
		return inside;
	};
}

// Ten corners 36 degrees apart, outer and inner in turn. The start is -90 degrees, which points up
// because y grows downwards, so the first corner is (cx, cy - outer).
std::vector<std::pair<double, double>> StarPoints(double cx, double cy, double outer, double inner) {
	std::vector<std::pair<double, double>> points;
	for (int i = 0; i < 10; ++i) {
		double angle = -3.14159265358979 / 2 + i * 3.14159265358979 / 5;
		double r = i % 2 == 0 ? outer : inner;
		points.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
	}
	return points;
}

std::function<Colour(double, double)> Solid(uint32_t rgb, double a = 1.0) {
	Colour c = Hex(rgb, a);
	return [c](double, double) { return c; };
}

// An opaque blend from top at y0 to bottom at y1, held at the end colours beyond them. y0 and y1
// must differ, as their distance is the divisor. For a coin 128 pixels high the range is 12.8 to
// 115.2, so y = 64 gives t = 0.5.
std::function<Colour(double, double)> Vertical(uint32_t top, uint32_t bottom, double y0, double y1) {
	Colour a = Hex(top);
	Colour b = Hex(bottom);
	return [=](double, double y) {
		double t = std::clamp((y - y0) / (y1 - y0), 0.0, 1.0);
		return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0};
	};
}

void DrawCoin(Canvas& c) {
	double s = c.width;
	// The darker disc goes first and shows only as a rim 0.07 of the width, about 9 pixels at 128.
	c.Fill(Circle(s / 2, s / 2, s * 0.47), Solid(GOLD_DARK));
	c.Fill(Circle(s / 2, s / 2, s * 0.40), Vertical(0xFFE27A, GOLD, s * 0.1, s * 0.9));
	c.Fill(Polygon(StarPoints(s / 2, s / 2, s * 0.22, s * 0.1)), Solid(GOLD_DARK));
}

void DrawStar(Canvas& c, bool filled) {
	double s = c.width;
	// The centre sits below the middle because a five-pointed star reaches its full radius upwards
	// but only about 0.81 of it downwards; at 0.53 the margins are about 0.06 above and 0.09
	// below.
	c.Fill(Polygon(StarPoints(s / 2, s * 0.53, s * 0.47, s * 0.22)), Solid(filled ? GOLD_DARK : 0xB9A27E));
	c.Fill(Polygon(StarPoints(s / 2, s * 0.53, s * 0.38, s * 0.17)),
	       filled ? Vertical(0xFFE27A, GOLD, s * 0.1, s * 0.9) : Solid(PAPER_DARK));
}

void DrawLock(Canvas& c) {
	double s = c.width;
	// A ring between two radii, cut off at half height. Its lower ends run behind the body, which
	// starts at 0.42 and must therefore be painted after it.
	auto shackle = [s](double x, double y) {
		double d = std::hypot(x - s / 2, y - s * 0.42);
		return d <= s * 0.25 && d >= s * 0.15 && y <= s * 0.5;
	};
	c.Fill(shackle, Solid(0x8A8F99));
	c.Fill(RoundRect(s * 0.18, s * 0.42, s * 0.82, s * 0.92, s * 0.1), Solid(GOLD_DARK));
	c.Fill(RoundRect(s * 0.22, s * 0.46, s * 0.78, s * 0.88, s * 0.08), Vertical(0xFFE27A, GOLD, s * 0.46, s * 0.88));
	c.Fill(Circle(s / 2, s * 0.62, s * 0.06), Solid(INK));
	c.Fill(RoundRect(s * 0.47, s * 0.62, s * 0.53, s * 0.76, s * 0.02), Solid(INK));
}

void DrawGift(Canvas& c, uint32_t box, uint32_t boxDark, uint32_t ribbon) {
	double s = c.width;
	c.Fill(RoundRect(s * 0.12, s * 0.40, s * 0.88, s * 0.92, s * 0.06), Vertical(box, boxDark, s * 0.4, s * 0.92));
	c.Fill(RoundRect(s * 0.06, s * 0.30, s * 0.94, s * 0.46, s * 0.05), Solid(boxDark));
	// The ribbon has to follow both box and lid to run unbroken down the front; the three bow
	// circles then overlap the lid's top edge.
	c.Fill(RoundRect(s * 0.44, s * 0.30, s * 0.56, s * 0.92, s * 0.01), Solid(ribbon));
	c.Fill(Circle(s * 0.38, s * 0.22, s * 0.1), Solid(ribbon));
	c.Fill(Circle(s * 0.62, s * 0.22, s * 0.1), Solid(ribbon));
	c.Fill(Circle(s * 0.5, s * 0.28, s * 0.06), Solid(ribbon));
}

// A treasure chest: a domed lid over a wooden box, iron bands and a lock plate, so it never reads as a gift.
void DrawChest(Canvas& c) {
	double s = c.width;
	constexpr uint32_t WOOD = 0xB07A45;
	constexpr uint32_t WOOD_DARK = 0x7E5530;
	constexpr uint32_t IRON = 0x5B5F66;
	c.Fill(RoundRect(s * 0.10, s * 0.46, s * 0.90, s * 0.90, s * 0.05), Vertical(WOOD, WOOD_DARK, s * 0.46, s * 0.9));
	c.Fill(
	    [s](double x, double y) {
		    // The upper half of an ellipse: scaling by 0.40 and 0.24 turns it into a circle test
		    // of radius s. It spans 0.10 to 0.90 across and peaks at 0.46 - 0.24 = 0.22, matching
		    // the width of the box below.
		    return y <= s * 0.46 && y >= s * 0.22 && std::hypot((x - s / 2) / 0.40, (y - s * 0.46) / 0.24) <= s;
	    },
	    Vertical(0xC98F55, WOOD, s * 0.22, s * 0.46));
	c.Fill(RoundRect(s * 0.08, s * 0.42, s * 0.92, s * 0.50, s * 0.02), Solid(IRON));
	c.Fill(RoundRect(s * 0.20, s * 0.22, s * 0.28, s * 0.90, s * 0.02), Solid(IRON));
	c.Fill(RoundRect(s * 0.72, s * 0.22, s * 0.80, s * 0.90, s * 0.02), Solid(IRON));
	c.Fill(RoundRect(s * 0.42, s * 0.44, s * 0.58, s * 0.64, s * 0.03), Solid(GOLD));
	c.Fill(Circle(s / 2, s * 0.52, s * 0.03), Solid(INK));
}

// A friendly round face: coloured ground, skin, hair, eyes and a smile, varied by the generator.
void DrawHead(Canvas& c, Random& random) {
	static const uint32_t grounds[] = {MOSS, SKY, BERRY, GOLD, PLUM, 0x4FB6A8};
	static const uint32_t skins[] = {0xF6D2B0, 0xE8B48A, 0xC98B5E, 0x8D5A3B, 0xFBE0C8};
	static const uint32_t hairs[] = {0x3B2A1E, 0x7A4A26, 0xD9A441, 0x1F1A17, 0xA23E2C, 0x9C9C9C};
	double s = c.width;
	// The number given to Below must equal the length of the array it picks from. The draws are
	// also tied to their order: adding, removing or moving one changes the later features of every
	// face for the same seed.
	c.Fill(Circle(s / 2, s / 2, s * 0.5), Solid(grounds[random.Below(6)]));
	uint32_t hair = hairs[random.Below(6)];
	c.Fill(Circle(s / 2, s * 0.48, s * 0.3), Solid(hair));
	// Runs down to 1.2, past the canvas edge, so only its top with the rounded corners shows, like
	// shoulders.
	c.Fill(RoundRect(s * 0.26, s * 0.92, s * 0.74, s * 1.2, s * 0.2), Solid(grounds[random.Below(6)]));
	uint32_t skin = skins[random.Below(5)];
	c.Fill(Circle(s / 2, s * 0.55, s * 0.24), Solid(skin));
	// Half of the faces on average get a fringe: the cap of a circle slightly larger than the face
	// (0.25 against 0.24), so no skin shows along its upper edge.
	if (random.Below(2) == 0) {
		c.Fill([s](double x, double y) { return y < s * 0.42 && std::hypot(x - s / 2, y - s * 0.55) <= s * 0.25; },
		       Solid(hair));
	}
	double eye = s * (0.025 + 0.01 * static_cast<double>(random.Below(2)));
	c.Fill(Circle(s * 0.42, s * 0.54, eye), Solid(INK));
	c.Fill(Circle(s * 0.58, s * 0.54, eye), Solid(INK));
	c.Fill(
	    [s](double x, double y) {
		    // A thin ring kept only below 0.62, which leaves its lower arc as the smile.
		    double d = std::hypot(x - s / 2, y - s * 0.58);
		    return y > s * 0.62 && d <= s * 0.12 && d >= s * 0.09;
	    },
	    Solid(BERRY_DARK));
	// Alpha 0.35 lets the skin show through: 35 parts berry to 65 parts skin where the pixel is
	// fully covered.
	c.Fill(Circle(s * 0.36, s * 0.63, s * 0.035), Solid(BERRY, 0.35));
	c.Fill(Circle(s * 0.64, s * 0.63, s * 0.035), Solid(BERRY, 0.35));
}

void DrawRemoveAds(Canvas& c) {
	double w = c.width;
	double h = c.height;
	c.Fill(RoundRect(w * 0.1, h * 0.2, w * 0.9, h * 0.8, h * 0.1), Vertical(SKY, SKY_DARK, h * 0.2, h * 0.8));
	c.Fill(Polygon({{w * 0.42, h * 0.35}, {w * 0.42, h * 0.65}, {w * 0.64, h * 0.5}}), Solid(0xFFFFFF));
	c.Fill(
	    [w, h](double x, double y) {
		    double d = std::hypot(x - w / 2, y - h / 2);
		    // Distance from the diagonal that rises from lower left to upper right. The slash is
		    // 0.08 of the height across and ends at 0.38, within the ring's 0.34 to 0.42, so the
		    // two join. One test covers both, so their overlap is blended once.
		    double band = std::fabs((x - w / 2) + (y - h / 2)) / std::sqrt(2.0);
		    return (d <= h * 0.42 && d >= h * 0.34) || (d <= h * 0.38 && band <= h * 0.04);
	    },
	    Solid(BERRY));
}

// One PNG chunk: length, type, data and checksum, with both numbers highest byte first. The length
// counts the data alone, while the checksum covers type and data. type must have at least four
// characters. IEND, with no data, has length 0 and a checksum over its four letters.
std::string Chunk(const char* type, const std::string& data) {
	std::string chunk;
	uint32_t length = static_cast<uint32_t>(data.size());
	for (int shift = 24; shift >= 0; shift -= 8) {
		chunk += static_cast<char>((length >> shift) & 255);
	}
	std::string body = std::string(type, 4) + data;
	uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
	chunk += body;
	for (int shift = 24; shift >= 0; shift -= 8) {
		chunk += static_cast<char>((crc >> shift) & 255);
	}
	return chunk;
}

} // namespace

// rgba must hold width * height * 4 bytes in rows from the top, as Canvas::Bytes returns them; the
// length is not checked here.
std::string EncodePng(const std::vector<uint8_t>& rgba, int width, int height) {
	std::string raw;
	for (int y = 0; y < height; ++y) {
		// Each PNG row begins with a filter byte, and 0 means the pixels are stored unchanged. A
		// 128 x 128 picture thus gives 128 * (1 + 512) = 65664 bytes before packing.
		raw += '\0';
		raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<size_t>(y * width * 4),
		           static_cast<size_t>(width * 4));
	}
	// size goes in as the room available, the largest result zlib can need, and comes back as the
	// bytes used; the resize then cuts off the unused tail.
	uLongf size = compressBound(static_cast<uLong>(raw.size()));
	std::string packed(size, '\0');
	compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
	          static_cast<uLong>(raw.size()), 9);
	packed.resize(size);
	std::string header;
	for (uint32_t v : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) {
		for (int shift = 24; shift >= 0; shift -= 8) {
			header += static_cast<char>((v >> shift) & 255);
		}
	}
	// Eight bits per channel, RGBA, standard packing and filtering, not interlaced. The length 5
	// is spelled out because the text would otherwise end at its first zero byte.
	header += std::string("\x08\x06\x00\x00\x00", 5);
	return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", packed) + Chunk("IEND", "");
}

// Returns false with error naming the file when a write is seen to fail; files written before that
// stay on disk, and report gets its line only on success. A folder that cannot be created throws
// instead, since create_directories is called without an error code.
bool WriteSprites(const std::filesystem::path& folder, Random random, std::vector<std::string>& report,
                  std::string& error) {
	std::filesystem::path sheets = folder / "SpriteSheets";
	std::filesystem::create_directories(sheets);
	size_t pictures = 0;
	auto writeFile = [&](const std::filesystem::path& file, const std::string& bytes) {
		std::filesystem::create_directories(file.parent_path());
		std::ofstream out(file, std::ios::binary | std::ios::trunc);
		out << bytes;
		// A failed open leaves the stream in a failed state, so this one test covers both opening
		// and writing.
		if (!out) {
			error = "cannot write " + file.string();
		}
		return static_cast<bool>(out);
	};
	auto writePng = [&](const std::filesystem::path& file, const Canvas& canvas) {
		++pictures;
		return writeFile(file, EncodePng(canvas.Bytes(), canvas.width, canvas.height));
	};
	// Puts one sprite on each line, with a comma after all but the last, because JSON allows no
	// trailing comma. The ordered JSON type keeps the keys in the order they were added. dump
	// throws on text that is not UTF-8, so the glyph literals must be compiled as UTF-8.
	auto sheetText = [](const Json& sprites) {
		std::string text = "{\"sprites\": [\n";
		for (size_t i = 0; i < sprites.size(); ++i) {
			text += "\t" + sprites[i].dump() + (i + 1 < sprites.size() ? ",\n" : "\n");
		}
		return text + "]}\n";
	};
	// Describes a sprite without painting it. Equal top and bottom colours leave out the gradient,
	// and an empty glyph leaves out all glyph keys, so glyphColour then has no effect.
	auto shape = [](const std::string& name, const std::string& kind, int w, int h, uint32_t top, uint32_t bottom,
	                uint32_t stroke, const std::string& glyph, uint32_t glyphColour) {
		Json sprite = {{"name", name}, {"shape", kind}, {"width", w}, {"height", h}};
		if (kind == "roundrect") {
			// Whole-number division: 128 x 128 gives 25, and a 320 x 120 button gives 24.
			sprite["radius"] = std::min(w, h) / 5;
		}
		sprite["fill"] = HexText(top);
		if (top != bottom) {
			sprite["gradient"] = {{"from", HexText(top)}, {"to", HexText(bottom)}, {"direction", "vertical"}};
		}
		sprite["stroke"] = HexText(stroke);
		// The floor of 2 matters for small sprites: 128 / 24 gives 5, but the 32-pixel dot would
		// get 1.
		sprite["strokeWidth"] = std::max(2, std::min(w, h) / 24);
		if (!glyph.empty()) {
			sprite["glyph"] = glyph;
			sprite["glyphColor"] = HexText(glyphColour);
			sprite["glyphScale"] = 0.6;
		}
		return sprite;
	};

	// Letter tiles: one sprite per letter, named by the letter, plus the plain tile looks.
	Json characters = Json::array();
	for (char letter = 'A'; letter <= 'Z'; ++letter) {
		characters.push_back(shape(std::string(1, letter), "roundrect", 128, 128, PAPER, PAPER_DARK, GOLD_DARK,
		                           std::string(1, letter), INK));
	}
	characters.push_back(shape("tile", "roundrect", 128, 128, PAPER, PAPER_DARK, GOLD_DARK, "", INK));
	characters.push_back(shape("tile_selected", "roundrect", 128, 128, 0x9ED27F, MOSS, MOSS_DARK, "", INK));
	characters.push_back(shape("tile_found", "roundrect", 128, 128, 0xFFE27A, GOLD, GOLD_DARK, "", INK));
	characters.push_back(shape("tile_hint", "roundrect", 128, 128, 0xBFE0FF, SKY, SKY_DARK, "", INK));

	Json icons = Json::array();
	const std::vector<std::tuple<std::string, uint32_t, uint32_t, uint32_t, std::string>> iconList = {
	    {"Shuffle", SKY, SKY_DARK, SKY_DARK, "\u21C4"},
	    {"LettersHint", GOLD, GOLD_DARK, GOLD_DARK, "A"},
	    {"Search", MOSS, MOSS_DARK, MOSS_DARK, "?"},
	    {"BonusWords", PLUM, 0x7A4FAA, 0x7A4FAA, "\u2605"},
	    {"Spyglass", SKY, SKY_DARK, SKY_DARK, "\u25CE"},
	    {"Dictionary", BERRY, BERRY_DARK, BERRY_DARK, "D"},
	    {"Settings", 0xB9A27E, 0x8C7752, 0x8C7752, "\u2699"},
	    {"Close", BERRY, BERRY_DARK, BERRY_DARK, "\u2715"},
	    {"Back", SKY, SKY_DARK, SKY_DARK, "\u25C0"},
	    {"Play", MOSS, MOSS_DARK, MOSS_DARK, "\u25B6"},
	    {"Quest", GOLD, GOLD_DARK, GOLD_DARK, "\u2691"},
	    {"Cup", GOLD, GOLD_DARK, GOLD_DARK, "\u2654"},
	    {"Calendar", BERRY, BERRY_DARK, BERRY_DARK, "\u2637"},
	    {"Check", MOSS, MOSS_DARK, MOSS_DARK, "\u2713"},
	    {"Music", PLUM, 0x7A4FAA, 0x7A4FAA, "\u266B"},
	    {"Sound", PLUM, 0x7A4FAA, 0x7A4FAA, "\u266A"},
	    {"Store", MOSS, MOSS_DARK, MOSS_DARK, "$"},
	    {"Mail", SKY, SKY_DARK, SKY_DARK, "\u2709"},
	    {"Video", BERRY, BERRY_DARK, BERRY_DARK, "\u25B6"},
	    {"Heart", BERRY, BERRY_DARK, BERRY_DARK, "\u2665"},
	    {"Loading", SKY, SKY_DARK, SKY_DARK, "\u21BB"}};
	for (const auto& [name, top, bottom, stroke, glyph] : iconList) {
		icons.push_back(shape(name, "circle", 128, 128, top, bottom, stroke, glyph, 0xFFFFFF));
	}
	// The guides' pointing hand: light, so it reads over the board's tiles.
	Json hand = shape("Hand", "circle", 128, 128, 0xFFF4DE, 0xFFF4DE, 0xC98A3A, "\u261D", 0x8A5A1E);
	// Replaces the 0.6 that shape has just set.
	hand["glyphScale"] = 0.7;
	icons.push_back(hand);
	for (const auto& [name, top, bottom] :
	     // Deep enough that a white caption reads on every button (3:1 for large text at the lightest top).
	     std::vector<std::tuple<std::string, uint32_t, uint32_t>>{{"button_green", 0x5B8F47, MOSS_DARK},
	                                                              {"button_red", BERRY, BERRY_DARK},
	                                                              {"button_blue", 0x4688C8, SKY_DARK},
	                                                              {"button_gold", 0xC7811A, 0xB06F10},
	                                                              {"panel", PAPER, PAPER_DARK}}) {
		// Buttons are outlined in their own lower colour; only the panel gets a gold edge.
		icons.push_back(shape(name, "roundrect", 320, 120, top, bottom, name == "panel" ? GOLD_DARK : bottom, "", INK));
	}
	// Built by hand because shape would add a fill and a stroke, and HexText writes only six
	// digits where these colours have eight.
	icons.push_back({{"name", "shade"},
	                 {"shape", "gradient"},
	                 {"width", 64},
	                 {"height", 256},
	                 {"gradient", {{"from", "#00000000"}, {"to", "#00000099"}, {"direction", "vertical"}}}});
	// A white dot, tinted where it is used (page dots).
	icons.push_back(shape("dot", "circle", 32, 32, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, "", INK));

	// Pictures: coins, stars, locks and gifts, listed in the icon sheet by their image files.
	struct Picture {
		std::string name;
		std::function<void(Canvas&)> draw;
	};
	// Painters that take only a canvas are listed directly; those with further arguments are
	// wrapped to fix them.
	const std::vector<Picture> picturesToDraw = {{"Coin", DrawCoin},
	                                             {"Star", [](Canvas& c) { DrawStar(c, true); }},
	                                             {"StarEmpty", [](Canvas& c) { DrawStar(c, false); }},
	                                             {"Lock", DrawLock},
	                                             {"Gift", [](Canvas& c) { DrawGift(c, BERRY, BERRY_DARK, GOLD); }},
	                                             {"GiftGreen", [](Canvas& c) { DrawGift(c, MOSS, MOSS_DARK, GOLD); }},
	                                             {"Chest", DrawChest}};
	for (const auto& picture : picturesToDraw) {
		Canvas canvas(128, 128);
		picture.draw(canvas);
		if (!writePng(sheets / "Icons" / (picture.name + ".png"), canvas)) {
			return false;
		}
		// The image path is relative to the SpriteSheets folder, and must match the path written
		// just above.
		icons.push_back(
		    {{"name", picture.name}, {"image", "Icons/" + picture.name + ".png"}, {"width", 128}, {"height", 128}});
	}

	Json heads = Json::array();
	for (int i = 1; i <= 12; ++i) {
		char name[16];
		std::snprintf(name, sizeof name, "Head_%02d", i);
		Canvas canvas(128, 128);
		// Fork does not advance random, so each face depends only on the seed and its own name;
		// changing the number of heads leaves the others as they were.
		Random r = random.Fork(name);
		DrawHead(canvas, r);
		if (!writePng(sheets / "InnerHeadImages" / (std::string(name) + ".png"), canvas)) {
			return false;
		}
		heads.push_back({{"name", name},
		                 {"image", "InnerHeadImages/" + std::string(name) + ".png"},
		                 {"width", 128},
		                 {"height", 128}});
	}

	Json quests = Json::array();
	const std::vector<std::tuple<std::string, uint32_t, uint32_t, std::string>> questList = {
	    {"Login", SKY, SKY_DARK, "\u263C"}, {"FiveLength", GOLD, GOLD_DARK, "5"},
	    {"ITL", MOSS, MOSS_DARK, "\u2714"}, {"Reverse", PLUM, 0x7A4FAA, "\u21BA"},
	    {"OQW", BERRY, BERRY_DARK, "Q"},    {"AGM", 0x4FB6A8, 0x37867B, "\u2605"}};
	for (const auto& [name, top, bottom, glyph] : questList) {
		quests.push_back(shape(name, "circle", 128, 128, top, bottom, bottom, glyph, 0xFFFFFF));
	}

	// The two store pictures are written as files but get no sheet entry.
	Canvas removeAds(256, 256);
	DrawRemoveAds(removeAds);
	Canvas giftPackage(256, 256);
	DrawGift(giftPackage, PLUM, 0x7A4FAA, GOLD);
	// The chain runs in this order and stops at the first failure, so error keeps the name of that
	// file.
	if (!writeFile(sheets / "Characters.json", sheetText(characters)) ||
	    !writeFile(sheets / "Icons.json", sheetText(icons)) ||
	    !writeFile(sheets / "InnerHeadImages.json", sheetText(heads)) ||
	    !writeFile(sheets / "Quests.json", sheetText(quests)) ||
	    !writePng(folder / "StoreImages" / "RemoveAds.png", removeAds) ||
	    !writePng(folder / "StoreImages" / "GiftPackage.png", giftPackage)) {
		return false;
	}
	// With the lists above this counts 30 + 36 + 12 + 6 = 84 entries, and 7 + 12 + 2 = 21
	// pictures.
	report.push_back("sprites: " + std::to_string(characters.size() + icons.size() + heads.size() + quests.size()) +
	                 " sheet entries, " + std::to_string(pictures) + " pictures");
	return true;
}

} // namespace Gridwell::Content
