#include "platform/render/Font.h"

#include "platform/base/Console.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Engine {

namespace {
bool StartTtf() {
	static const bool started = [] {
		if (TTF_Init() != 0) {
			Console::Error(std::string("Fonts: SDL_ttf did not start: ") + TTF_GetError());
			return false;
		}
		return true;
	}();
	return started;
}
} // namespace

Font::Font(std::string name, std::filesystem::path file) : fontName(std::move(name)), file(std::move(file)) {}

Font::~Font() {
	// SDL_ttf may have been shut down by the program's end; its faces go with it then.
	if (TTF_WasInit()) {
		for (Face* face : {&regular, &ownBold}) {
			if (face->font) {
				TTF_CloseFont(face->font);
			}
		}
	}
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file) {
	if (!StartTtf()) {
		return nullptr;
	}
	TTF_Font* probe = TTF_OpenFont(file.string().c_str(), 16);
	if (!probe) {
		Console::Warning("Fonts: \"" + file.string() + "\" not loaded: " + TTF_GetError());
		return nullptr;
	}
	std::shared_ptr<Font> font(new Font(file.stem().string(), file));
	font->regular = {probe, 16, TTF_STYLE_NORMAL, true};
	return font;
}

namespace {
std::filesystem::path& FolderSet() {
	static std::filesystem::path folder;
	return folder;
}
} // namespace

void Font::SetFolder(std::filesystem::path folder) {
	FolderSet() = std::move(folder);
}

std::filesystem::path Font::DefaultFile() {
	const std::string name = "DejaVuSans.ttf";
	if (!FolderSet().empty()) {
		return FolderSet() / name;
	}
	// The same places the resources are looked for, the first that has the font: a resources folder given
	// by the environment, then next to the program or a few folders up. Every text asks when it is made, so a
	// font found is remembered for as long as the environment names the same folder.
	const char* env = std::getenv("QUILLMOOR_RESOURCES");
	const std::string given = env ? env : "";
	static std::string foundFor;
	static std::filesystem::path found;
	if (!found.empty() && foundFor == given) {
		return found;
	}
	std::vector<std::filesystem::path> candidates;
	if (!given.empty()) {
		candidates.push_back(std::filesystem::path(given) / "Fonts" / name);
	}
	std::error_code error;
	const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
	std::filesystem::path folder = program;
	for (int up = 0; !error && up < 6 && !folder.empty(); ++up, folder = folder.parent_path()) {
		candidates.push_back(folder / "resources" / "Fonts" / name);
	}
	for (const std::filesystem::path& candidate : candidates) {
		std::error_code missing;
		if (std::filesystem::is_regular_file(candidate, missing)) {
			foundFor = given;
			found = candidate;
			return candidate;
		}
	}
	return candidates.empty() ? std::filesystem::path("resources") / "Fonts" / name : candidates.front();
}

std::shared_ptr<Font> Font::Default() {
	// One font per file for the process: every text shares its faces.
	static std::map<std::filesystem::path, std::shared_ptr<Font>> loaded;
	const std::filesystem::path path = DefaultFile();
	if (auto found = loaded.find(path); found != loaded.end()) {
		return found->second;
	}
	std::shared_ptr<Font> font;
	std::error_code error;
	if (!std::filesystem::is_regular_file(path, error)) {
		Console::Error("Fonts: the game's font \"" + path.string() +
		               "\" is missing: no text can be drawn. Put the resources folder next to the program or pass "
		               "--resources DIR.");
	} else if (!(font = Load(path))) {
		Console::Error("Fonts: the game's font \"" + path.string() + "\" could not be read: no text can be drawn.");
	}
	loaded[path] = font;
	return font;
}

TTF_Font* Font::At(int pixelSize, bool bold) {
	pixelSize = std::clamp(pixelSize, 1, 1000);
	// A real bold face beside the regular one ("Name-Bold.ttf") measures and draws alike; the
	// synthetic style draws wider than it measures.
	if (bold && !ownBold.tried) {
		ownBold.tried = true;
		std::filesystem::path boldFile =
		    file.parent_path() / (file.stem().string() + "-Bold" + file.extension().string());
		std::error_code error;
		if (std::filesystem::exists(boldFile, error)) {
			ownBold.font = TTF_OpenFont(boldFile.string().c_str(), pixelSize);
			ownBold.size = pixelSize;
			if (!ownBold.font) {
				Console::Warning("Fonts: \"" + boldFile.string() + "\" not opened: " + TTF_GetError());
			}
		}
	}
	Face& face = bold && ownBold.font ? ownBold : regular;
	if (!face.font) {
		return nullptr;
	}
	const int style = bold && !ownBold.font ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
	if (face.style != style) {
		TTF_SetFontStyle(face.font, style);
		face.style = style;
	}
	if (face.size != pixelSize) {
		if (TTF_SetFontSize(face.font, pixelSize) != 0) {
			Console::Warning("Fonts: \"" + file.string() + "\" not set to size " + std::to_string(pixelSize) + ": " +
			                 TTF_GetError());
			return nullptr;
		}
		face.size = pixelSize;
	}
	return face.font;
}

int Font::OpenFaces() const {
	return (regular.font ? 1 : 0) + (ownBold.font ? 1 : 0);
}

int Font::Measure(std::string_view text, int pixelSize, bool bold) {
	if (text.empty()) {
		return 0;
	}
	std::string key = std::to_string(pixelSize) + (bold ? "b:" : ":");
	key.append(text);
	if (auto found = widths.find(key); found != widths.end()) {
		return found->second;
	}
	int width = 0, height = 0;
	if (TTF_Font* face = At(pixelSize, bold)) {
		TTF_SizeUTF8(face, std::string(text).c_str(), &width, &height);
	}
	// Layout asks for the same words again and again; the table is dropped when it grows large.
	if (widths.size() > 20000) {
		widths.clear();
	}
	widths.emplace(std::move(key), width);
	return width;
}

const Font::Metrics& Font::MetricsAt(int pixelSize) {
	// Kept per size, so asking for a line's height does not set the face to another size.
	if (auto found = metrics.find(pixelSize); found != metrics.end()) {
		return found->second;
	}
	Metrics values{pixelSize, pixelSize};
	if (TTF_Font* face = At(pixelSize, false)) {
		values = {TTF_FontLineSkip(face), TTF_FontAscent(face)};
	}
	if (metrics.size() > 1000) {
		metrics.clear();
	}
	return metrics[pixelSize] = values;
}

int Font::LineHeight(int pixelSize) {
	return MetricsAt(std::clamp(pixelSize, 1, 1000)).lineSkip;
}

int Font::Ascent(int pixelSize) {
	return MetricsAt(std::clamp(pixelSize, 1, 1000)).ascent;
}

} // namespace Engine
