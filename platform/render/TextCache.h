#pragma once

#include "platform/render/Renderer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Engine {

class Font;

// Textures of rasterised text runs (white, tinted when drawn), so a text that did not change is not
// rasterised again. Entries unused for a number of frames are dropped at EndFrame. One per renderer.
class TextCache {
public:
	struct Run {
		const Texture* texture = nullptr;
		int width = 0;
		int height = 0;
	};

	// The cache of a renderer, made on first use.
	static TextCache& For(Renderer& renderer);
	// Called when a renderer goes: its textures go with it.
	static void Forget(uint64_t rendererSerial);

	Run Get(Font& font, int pixelSize, bool bold, std::string_view text);
	// Ages the entries; those unused for keepFrames frames are dropped.
	void EndFrame(int keepFrames = 120);

	// Runs rasterised since the cache was made (the cost the cache saves).
	uint64_t Rasterised() const { return rasterised; }
	size_t Size() const { return entries.size(); }

private:
	explicit TextCache(Renderer& renderer) : renderer(renderer) {}
	static std::map<uint64_t, std::unique_ptr<TextCache>>& Caches();

	struct Entry {
		std::shared_ptr<Texture> texture;
		int width = 0;
		int height = 0;
		uint64_t lastUsed = 0;
	};

	Renderer& renderer;
	std::unordered_map<std::string, Entry> entries;
	uint64_t frame = 0;
	uint64_t rasterised = 0;
};

} // namespace Engine
