/*
 * Rasterises text runs through SDL_ttf into white textures and keeps them in one map per renderer
 * serial. For finds or makes a renderer's cache, Get answers from it or rasterises, and EndFrame
 * advances the counter by which unused runs are dropped.
 */
#include "platform/render/TextCache.h"

#include "platform/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <vector>

namespace Engine {

std::map<uint64_t, std::unique_ptr<TextCache>>& TextCache::Caches() {
	// Never destroyed: a renderer held in a static may go after it at exit and still ask to be forgotten.
	static auto* caches = new std::map<uint64_t, std::unique_ptr<TextCache>>();
	return *caches;
}

void TextCache::Forget(uint64_t rendererSerial) {
	Caches().erase(rendererSerial);
}

TextCache& TextCache::For(Renderer& renderer) {
	auto& cache = Caches()[renderer.Serial()];
	if (!cache) {
		cache.reset(new TextCache(renderer));
	}
	return *cache;
}

TextCache::Run TextCache::Get(Font& font, int pixelSize, bool bold, std::string_view text) {
	if (text.empty()) {
		return {};
	}
	// Bold "Hi" at size 24 in a font named "Main" has the key "Main/24b/Hi".
	std::string key = font.name() + "/" + std::to_string(pixelSize) + (bold ? "b/" : "/");
	key.append(text);
	auto found = entries.find(key);
	if (found != entries.end()) {
		found->second.lastUsed = frame;
		return {found->second.texture.get(), found->second.width, found->second.height};
	}
	Entry entry;
	entry.lastUsed = frame;
	// When the face or the rasterising fails, the entry is still stored with a null texture, so it
	// is not tried again while it stays in use.
	if (TTF_Font* face = font.At(pixelSize, bold)) {
		SDL_Surface* glyphs = TTF_RenderUTF8_Blended(face, std::string(text).c_str(), SDL_Color{255, 255, 255, 255});
		SDL_Surface* rgba = glyphs ? SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
		if (rgba) {
			std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
			for (int row = 0; row < rgba->h; ++row) {
				const auto* source = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(row) * rgba->pitch;
				std::copy(source, source + rgba->w * 4,
				          pixels.begin() + static_cast<std::ptrdiff_t>(row) * rgba->w * 4);
			}
			entry.texture = renderer.CreateTexture(rgba->w, rgba->h, pixels.data());
			entry.width = rgba->w;
			entry.height = rgba->h;
			++rasterised;
		}
		SDL_FreeSurface(rgba);
		SDL_FreeSurface(glyphs);
	}
	// Taken before the entry is moved, which empties its texture pointer.
	Run run{entry.texture.get(), entry.width, entry.height};
	entries.emplace(std::move(key), std::move(entry));
	return run;
}

void TextCache::EndFrame(int keepFrames) {
	++frame;
	std::erase_if(entries, [this, keepFrames](const auto& item) {
		// With 120 frames to keep, a run last used in frame 10 goes when the counter reaches 131.
		return frame - item.second.lastUsed > static_cast<uint64_t>(keepFrames);
	});
}

} // namespace Engine
