#include "platform/render/Font.h"

#include "platform/base/Console.h"

#include <SDL_ttf.h>

#include <algorithm>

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
		for (auto& [key, face] : faces) {
			TTF_CloseFont(face);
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
	font->faces[{16, false}] = probe;
	return font;
}

std::shared_ptr<Font> Font::Default() {
	static std::shared_ptr<Font> font = Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
	return font;
}

TTF_Font* Font::At(int pixelSize, bool bold) {
	pixelSize = std::clamp(pixelSize, 1, 1000);
	auto found = faces.find({pixelSize, bold});
	if (found != faces.end()) {
		return found->second;
	}
	// A real bold face beside the regular one ("Name-Bold.ttf") measures and draws alike; the
	// synthetic style draws wider than it measures.
	std::filesystem::path boldFile = file.parent_path() / (file.stem().string() + "-Bold" + file.extension().string());
	std::error_code error;
	const bool ownBold = bold && std::filesystem::exists(boldFile, error);
	TTF_Font* face = TTF_OpenFont((ownBold ? boldFile : file).string().c_str(), pixelSize);
	if (face && bold && !ownBold) {
		TTF_SetFontStyle(face, TTF_STYLE_BOLD);
	}
	if (!face) {
		Console::Warning("Fonts: \"" + file.string() + "\" not opened at size " + std::to_string(pixelSize));
	}
	faces[{pixelSize, bold}] = face;
	return face;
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

int Font::LineHeight(int pixelSize) {
	TTF_Font* face = At(pixelSize, false);
	return face ? TTF_FontLineSkip(face) : pixelSize;
}

int Font::Ascent(int pixelSize) {
	TTF_Font* face = At(pixelSize, false);
	return face ? TTF_FontAscent(face) : pixelSize;
}

} // namespace Engine
