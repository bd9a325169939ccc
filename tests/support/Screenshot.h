#pragma once

#include "platform/app/App.h"
#include "platform/scene/Vector.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace QuillTest {

// Renders the app's next frame to file, kept also in $QUILL_SHOT_DIR when that is set; true when written.
inline bool Shoot(Engine::App& app, const std::filesystem::path& file, double dt = 1.0 / 60.0) {
	app.RequestScreenshot(file.string());
	app.Step(dt);
	if (!app.LastScreenshotWritten()) {
		return false;
	}
	if (const char* keep = std::getenv("QUILL_SHOT_DIR")) {
		std::filesystem::copy_file(file, std::filesystem::path(keep) / file.filename(),
		                           std::filesystem::copy_options::overwrite_existing);
	}
	return true;
}

// The red, green and blue of a screenshot's pixel at a screen point (y up); all -1 when unreadable.
inline std::array<int, 3> PixelAt(const std::filesystem::path& file, Engine::Vector2 at) {
	SDL_Surface* loaded = IMG_Load(file.string().c_str());
	if (!loaded) {
		return {-1, -1, -1};
	}
	SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
	SDL_FreeSurface(loaded);
	const int x = static_cast<int>(at.x);
	const int y = image->h - 1 - static_cast<int>(at.y);
	std::array<int, 3> rgb{-1, -1, -1};
	if (x >= 0 && y >= 0 && x < image->w && y < image->h) {
		const auto* pixel = static_cast<const uint8_t*>(image->pixels) + y * image->pitch + x * 4;
		rgb = {pixel[0], pixel[1], pixel[2]};
	}
	SDL_FreeSurface(image);
	return rgb;
}

} // namespace QuillTest
