#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace Engine {

// A TrueType face opened at the pixel sizes asked for (kept open for reuse), with measuring and
// rasterising of one line of UTF-8 text. Works without a video device. Main thread only.
class Font {
public:
	~Font();
	Font(const Font&) = delete;
	Font& operator=(const Font&) = delete;

	// Null, with a log line, when the file is missing or not a font.
	static std::shared_ptr<Font> Load(const std::filesystem::path& file);
	// DejaVu Sans from the system fonts; null with a log line when it is not installed.
	static std::shared_ptr<Font> Default();

	const std::string& name() const { return fontName; }
	// Width in pixels of one line, bold drawn thicker.
	int Measure(std::string_view text, int pixelSize, bool bold);
	// Distance between baselines and the part above the baseline, in pixels.
	int LineHeight(int pixelSize);
	int Ascent(int pixelSize);
	// The face at a size and style; null when it cannot be opened.
	TTF_Font* At(int pixelSize, bool bold);

private:
	Font(std::string name, std::filesystem::path file);

	std::string fontName;
	std::filesystem::path file;
	std::map<std::pair<int, bool>, TTF_Font*> faces;
	std::unordered_map<std::string, int> widths;
};

} // namespace Engine
