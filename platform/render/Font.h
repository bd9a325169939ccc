#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace Engine {

// A TrueType face, opened once per file (the regular one and a "-Bold" file beside it) and set to the
// pixel size asked for, with measuring and rasterising of one line of UTF-8 text. Works without a video
// device. Main thread only.
class Font {
public:
	~Font();
	Font(const Font&) = delete;
	Font& operator=(const Font&) = delete;

	// Null, with a log line, when the file is missing or not a font.
	static std::shared_ptr<Font> Load(const std::filesystem::path& file);
	// DejaVu Sans from the game's resources ("Fonts/DejaVuSans.ttf"); null with an error line when missing.
	static std::shared_ptr<Font> Default();
	// The folder Default reads; unset, the first that holds the font of $QUILLMOOR_RESOURCES/Fonts and the
	// "resources/Fonts" folders next to the program or a few folders above it.
	static void SetFolder(std::filesystem::path folder);
	static std::filesystem::path DefaultFile();

	const std::string& name() const { return fontName; }
	// Width in pixels of one line, bold drawn thicker.
	int Measure(std::string_view text, int pixelSize, bool bold);
	// Distance between baselines and the part above the baseline, in pixels.
	int LineHeight(int pixelSize);
	int Ascent(int pixelSize);
	// The face set to a size and style, until the next call; null when it cannot be opened.
	TTF_Font* At(int pixelSize, bool bold);
	// Files held open (one face each).
	int OpenFaces() const;

private:
	struct Face {
		TTF_Font* font = nullptr;
		int size = 0;
		int style = 0;
		bool tried = false;
	};
	struct Metrics {
		int lineSkip = 0;
		int ascent = 0;
	};

	Font(std::string name, std::filesystem::path file);
	const Metrics& MetricsAt(int pixelSize);

	std::string fontName;
	std::filesystem::path file;
	Face regular;
	Face ownBold;
	std::map<int, Metrics> metrics;
	std::unordered_map<std::string, int> widths;
};

} // namespace Engine
