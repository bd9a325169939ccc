#include "platform/render/SdlRenderer.h"

#include "platform/base/Console.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

Uint8 Channel(float value) {
	return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

SDL_BlendMode ToSdl(BlendMode blend) {
	switch (blend) {
	case BlendMode::Additive:
		return SDL_BLENDMODE_ADD;
	case BlendMode::Multiply:
		return SDL_BLENDMODE_MUL;
	case BlendMode::Alpha:
		break;
	}
	return SDL_BLENDMODE_BLEND;
}

// Video and the GL library start once and stay for the process: restarting them for every App (tests
// make many) is slow, and unloading the GL driver strands its allocations where no tool can account for them.
bool StartVideoOnce() {
	static const bool started = [] {
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
			return false;
		}
		SDL_GL_LoadLibrary(nullptr);
		return true;
	}();
	return started;
}

class SdlTexture : public Texture {
public:
	SdlTexture(SDL_Texture* texture, int width, int height, std::weak_ptr<const int> rendererAlive)
	    : texture(texture), width(width), height(height), rendererAlive(std::move(rendererAlive)) {}
	~SdlTexture() override {
		// A destroyed renderer has already freed its textures.
		if (!rendererAlive.expired()) {
			SDL_DestroyTexture(texture);
		}
	}
	int Width() const override { return width; }
	int Height() const override { return height; }

	SDL_Texture* texture;

private:
	int width;
	int height;
	std::weak_ptr<const int> rendererAlive;
};

} // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::Create(const Settings& settings) {
	std::unique_ptr<SdlRenderer> made(new SdlRenderer());
	if (!settings.softwareOnly && made->StartWithVideo(settings)) {
		return made;
	}
	if (!made->StartSoftware(settings)) {
		Console::Error("Renderer: not even a software surface could be made; frames are not drawn.");
	}
	return made;
}

bool SdlRenderer::StartWithVideo(const Settings& settings) {
	if (settings.headless) {
		SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
	}
	if (!StartVideoOnce()) {
		Console::Warning(std::string("Renderer: SDL video did not start (") + SDL_GetError() +
		                 "); drawing into a software surface.");
		return false;
	}
	videoStarted = true;
	// The 2D renderer never tests depth or stencil; without them the window's GL surface is a
	// third smaller (4 MiB at 1080 x 1920).
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
	Uint32 flags = settings.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
	window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
	                          settings.height, flags);
	if (!window) {
		Console::Warning(std::string("Renderer: no window (") + SDL_GetError() + "); drawing into a software surface.");
		return false;
	}
	Uint32 rendererFlags = SDL_RENDERER_ACCELERATED | (settings.headless ? 0 : SDL_RENDERER_PRESENTVSYNC);
	renderer = SDL_CreateRenderer(window, -1, rendererFlags);
	if (!renderer) {
		Console::Warning(std::string("Renderer: no accelerated renderer (") + SDL_GetError() + "); trying software.");
		renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
	}
	if (!renderer) {
		Console::Warning(std::string("Renderer: no renderer for the window (") + SDL_GetError() + ").");
		return false;
	}
	SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
	// GL queues commands without bound until something waits on them: finishing each frame keeps memory
	// steady and makes a frame's measured time what it costs to draw.
	if (BackendName().rfind("opengl", 0) == 0) {
		finishFrame = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
	}
	Console::Log("Renderer: " + BackendName() + (settings.headless ? " offscreen " : " window ") +
	             std::to_string(Width()) + "x" + std::to_string(Height()));
	return true;
}

bool SdlRenderer::StartSoftware(const Settings& settings) {
	if (renderer) {
		SDL_DestroyRenderer(renderer);
		renderer = nullptr;
	}
	if (window) {
		SDL_DestroyWindow(window);
		window = nullptr;
	}
	videoStarted = false;
	finishFrame = nullptr;
	surface = SDL_CreateRGBSurfaceWithFormat(0, settings.width, settings.height, 32, SDL_PIXELFORMAT_ARGB8888);
	if (!surface) {
		return false;
	}
	renderer = SDL_CreateSoftwareRenderer(surface);
	if (!renderer) {
		return false;
	}
	SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
	Console::Log("Renderer: software surface " + std::to_string(Width()) + "x" + std::to_string(Height()));
	return true;
}

SdlRenderer::~SdlRenderer() {
	alive.reset();
	if (renderer) {
		SDL_DestroyRenderer(renderer);
	}
	if (surface) {
		SDL_FreeSurface(surface);
	}
	if (window) {
		SDL_DestroyWindow(window);
	}
}

int SdlRenderer::Width() const {
	int w = 0, h = 0;
	if (renderer) {
		SDL_GetRendererOutputSize(renderer, &w, &h);
	}
	return w;
}

int SdlRenderer::Height() const {
	int w = 0, h = 0;
	if (renderer) {
		SDL_GetRendererOutputSize(renderer, &w, &h);
	}
	return h;
}

std::string SdlRenderer::BackendName() const {
	SDL_RendererInfo info;
	if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) {
		return "none";
	}
	return info.name;
}

void SdlRenderer::Clear(Color color) {
	if (!renderer) {
		return;
	}
	// Clearing ignores the clip in SDL; the canvas is cleared whole at the start of a frame.
	clips.clear();
	ApplyClip();
	SDL_SetRenderDrawColor(renderer, Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a));
	SDL_RenderClear(renderer);
}

void SdlRenderer::DrawTriangles(const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                                const Texture* texture, BlendMode blend) {
	if (!renderer || vertices.empty()) {
		return;
	}
	std::vector<SDL_Vertex> converted;
	converted.reserve(vertices.size());
	for (const Vertex& v : vertices) {
		converted.push_back(
		    {{v.x, v.y}, {Channel(v.color.r), Channel(v.color.g), Channel(v.color.b), Channel(v.color.a)}, {v.u, v.v}});
	}
	SDL_Texture* sdlTexture = nullptr;
	if (const auto* own = dynamic_cast<const SdlTexture*>(texture)) {
		sdlTexture = own->texture;
		SDL_SetTextureBlendMode(sdlTexture, ToSdl(blend));
	}
	SDL_SetRenderDrawBlendMode(renderer, ToSdl(blend));
	const int count = static_cast<int>(indices.empty() ? converted.size() : indices.size());
	if (SDL_RenderGeometry(renderer, sdlTexture, converted.data(), static_cast<int>(converted.size()),
	                       indices.empty() ? nullptr : indices.data(), indices.empty() ? 0 : count) != 0) {
		Console::Warning(std::string("Renderer: triangles not drawn: ") + SDL_GetError());
	}
}

void SdlRenderer::PushClip(RectF rect) {
	ClipRect next{static_cast<int>(std::floor(rect.x)), static_cast<int>(std::floor(rect.y)),
	              static_cast<int>(std::ceil(rect.width)), static_cast<int>(std::ceil(rect.height))};
	if (!clips.empty()) {
		const ClipRect& outer = clips.back();
		const int left = std::max(outer.x, next.x), top = std::max(outer.y, next.y);
		const int right = std::min(outer.x + outer.w, next.x + next.w);
		const int bottom = std::min(outer.y + outer.h, next.y + next.h);
		next = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
	}
	clips.push_back(next);
	ApplyClip();
}

void SdlRenderer::PopClip() {
	if (clips.empty()) {
		Console::Warning("Renderer: PopClip without a matching PushClip.");
		return;
	}
	clips.pop_back();
	ApplyClip();
}

void SdlRenderer::ApplyClip() {
	if (!renderer) {
		return;
	}
	if (clips.empty()) {
		SDL_RenderSetClipRect(renderer, nullptr);
		return;
	}
	const ClipRect& clip = clips.back();
	// SDL treats an empty clip as no clip at all; a one-pixel clip off the canvas hides everything instead.
	SDL_Rect rect = clip.w > 0 && clip.h > 0 ? SDL_Rect{clip.x, clip.y, clip.w, clip.h} : SDL_Rect{-2, -2, 1, 1};
	SDL_RenderSetClipRect(renderer, &rect);
}

std::shared_ptr<Texture> SdlRenderer::CreateTexture(int width, int height, const uint8_t* rgba) {
	if (!renderer || width <= 0 || height <= 0 || !rgba) {
		Console::Warning("Renderer: texture not made from an empty image.");
		return nullptr;
	}
	SDL_Texture* texture =
	    SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
	if (!texture) {
		Console::Warning(std::string("Renderer: texture not made: ") + SDL_GetError());
		return nullptr;
	}
	SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
	SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
	return std::make_shared<SdlTexture>(texture, width, height, alive);
}

std::shared_ptr<Texture> SdlRenderer::LoadTexture(const std::string& path) {
	if (!renderer) {
		return nullptr;
	}
	SDL_Surface* loaded = IMG_Load(path.c_str());
	if (!loaded) {
		Console::Warning("Renderer: image \"" + path + "\" not loaded: " + IMG_GetError());
		return nullptr;
	}
	SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
	SDL_FreeSurface(loaded);
	if (!rgba) {
		Console::Warning("Renderer: image \"" + path + "\" not converted: " + SDL_GetError());
		return nullptr;
	}
	std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
	for (int row = 0; row < rgba->h; ++row) {
		const auto* source = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(row) * rgba->pitch;
		std::copy(source, source + rgba->w * 4, pixels.begin() + static_cast<std::ptrdiff_t>(row) * rgba->w * 4);
	}
	std::shared_ptr<Texture> texture = CreateTexture(rgba->w, rgba->h, pixels.data());
	SDL_FreeSurface(rgba);
	return texture;
}

std::vector<uint8_t> SdlRenderer::ReadPixels() {
	const int w = Width(), h = Height();
	if (!renderer || w <= 0 || h <= 0) {
		return {};
	}
	std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
	// Reading honours the clip in some back ends; read the whole canvas.
	SDL_RenderSetClipRect(renderer, nullptr);
	const int result = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), w * 4);
	ApplyClip();
	if (result != 0) {
		Console::Warning(std::string("Renderer: pixels not read: ") + SDL_GetError());
		return {};
	}
	return pixels;
}

bool SdlRenderer::Screenshot(const std::string& path) {
	std::vector<uint8_t> pixels = ReadPixels();
	if (pixels.empty()) {
		Console::Error("Renderer: screenshot \"" + path + "\" not written: the frame could not be read.");
		return false;
	}
	const int w = Width(), h = Height();
	SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
	if (!image) {
		Console::Error("Renderer: screenshot \"" + path + "\" not written: " + SDL_GetError());
		return false;
	}
	const bool saved = IMG_SavePNG(image, path.c_str()) == 0;
	SDL_FreeSurface(image);
	if (!saved) {
		Console::Error("Renderer: screenshot \"" + path + "\" not written: " + IMG_GetError());
		return false;
	}
	Console::Log("Renderer: screenshot written to " + path);
	return true;
}

void SdlRenderer::Present() {
	if (renderer) {
		SDL_RenderPresent(renderer);
		if (finishFrame) {
			finishFrame();
		}
	}
}

} // namespace Engine
