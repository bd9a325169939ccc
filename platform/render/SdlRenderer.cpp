#include "platform/render/SdlRenderer.h"

#include "platform/base/Console.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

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

} // namespace

struct SdlRenderer::Link {
	SdlRenderer* owner;
};

namespace {

class SdlTexture : public Texture {
public:
	SdlTexture(SDL_Texture* texture, int width, int height, uint64_t serial,
	           std::weak_ptr<SdlRenderer::Link> rendererAlive)
	    : texture(texture), serial(serial), width(width), height(height), rendererAlive(std::move(rendererAlive)) {}
	~SdlTexture() override;
	int Width() const override { return width; }
	int Height() const override { return height; }

	SDL_Texture* texture;
	// Unique within its renderer, so a frame drawn with a texture made at a freed one's address differs.
	uint64_t serial;

private:
	int width;
	int height;
	std::weak_ptr<SdlRenderer::Link> rendererAlive;
};

// A corner moved by less than this many pixels from where the screen shows it leaves the frame as it is:
// a slow tween draws a frame only when its motion shows.
constexpr float UNSEEN_SHIFT = 0.25f;

// The smallest rectangle holding both; an empty one adds nothing.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
	if (a.w <= 0 || a.h <= 0) {
		return b;
	}
	if (b.w <= 0 || b.h <= 0) {
		return a;
	}
	SDL_Rect both;
	SDL_UnionRect(&a, &b, &both);
	return both;
}

} // namespace

SdlTexture::~SdlTexture() {
	// A destroyed renderer has already freed its textures.
	if (auto link = rendererAlive.lock()) {
		link->owner->TextureGoing(serial);
		SDL_DestroyTexture(texture);
	}
}

bool SdlRenderer::Command::SameAs(const Command& other) const {
	return op == other.op && std::memcmp(&color, &other.color, sizeof color) == 0 && clip == other.clip &&
	       clipped == other.clipped && blend == other.blend && textureSerial == other.textureSerial &&
	       vertexCount == other.vertexCount && indexCount == other.indexCount;
}

void SdlRenderer::Frame::Reset() {
	commands.clear();
	vertices.clear();
	indices.clear();
	width = height = 0;
}

std::optional<SDL_Rect> SdlRenderer::Changed(const Frame& now, const Frame& before) {
	const SDL_Rect whole{0, 0, now.width, now.height};
	if (now.width != before.width || now.height != before.height || now.commands.size() != before.commands.size() ||
	    now.vertices.size() != before.vertices.size() || now.indices.size() != before.indices.size()) {
		return whole;
	}
	auto bounds = [](const Frame& frame, const Command& command) {
		float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
		for (int i = 0; i < command.vertexCount; ++i) {
			const SDL_FPoint& at = frame.vertices[static_cast<size_t>(command.firstVertex + i)].position;
			left = std::min(left, at.x);
			top = std::min(top, at.y);
			right = std::max(right, at.x);
			bottom = std::max(bottom, at.y);
		}
		// A pixel more on each side: edges are sampled at pixel centres.
		const int x = static_cast<int>(std::floor(left)) - 1, y = static_cast<int>(std::floor(top)) - 1;
		return SDL_Rect{x, y, static_cast<int>(std::ceil(right)) + 1 - x, static_cast<int>(std::ceil(bottom)) + 1 - y};
	};
	SDL_Rect dirty{0, 0, 0, 0};
	for (size_t i = 0; i < now.commands.size(); ++i) {
		const Command& a = now.commands[i];
		const Command& b = before.commands[i];
		if (!a.SameAs(b)) {
			return whole;
		}
		if (a.op != Op::Draw) {
			continue;
		}
		const bool sameVertices =
		    std::memcmp(now.vertices.data() + a.firstVertex, before.vertices.data() + b.firstVertex,
		                static_cast<size_t>(a.vertexCount) * sizeof(SDL_Vertex)) == 0 ||
		    std::equal(now.vertices.begin() + a.firstVertex, now.vertices.begin() + a.firstVertex + a.vertexCount,
		               before.vertices.begin() + b.firstVertex, [](const SDL_Vertex& x, const SDL_Vertex& y) {
			               return std::abs(x.position.x - y.position.x) < UNSEEN_SHIFT &&
			                      std::abs(x.position.y - y.position.y) < UNSEEN_SHIFT &&
			                      std::memcmp(&x.color, &y.color, sizeof x.color) == 0 &&
			                      x.tex_coord.x == y.tex_coord.x && x.tex_coord.y == y.tex_coord.y;
		               });
		const bool sameIndices =
		    std::equal(now.indices.begin() + a.firstIndex, now.indices.begin() + a.firstIndex + a.indexCount,
		               before.indices.begin() + b.firstIndex);
		if (!sameVertices || !sameIndices) {
			dirty = Union(dirty, Union(bounds(now, a), bounds(before, b)));
		}
	}
	if (dirty.w <= 0 || dirty.h <= 0) {
		return std::nullopt;
	}
	SDL_Rect inside;
	return SDL_IntersectRect(&dirty, &whole, &inside) ? std::optional<SDL_Rect>(inside) : std::nullopt;
}

std::unique_ptr<SdlRenderer> SdlRenderer::Create(const Settings& settings) {
	std::unique_ptr<SdlRenderer> made(new SdlRenderer());
	made->alive = std::make_shared<Link>(Link{made.get()});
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
		KeepCanvas();
		// The offscreen driver draws into a pixel buffer, which swapping leaves untouched.
		presentedKeepsPixels = settings.headless;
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
	if (canvas) {
		SDL_DestroyTexture(canvas);
	}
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

void SdlRenderer::OutputSize(int& w, int& h) const {
	w = h = 0;
	if (canvas && window) {
		// With the canvas as target SDL reports the canvas; the window's pixels are the output.
		SDL_GetWindowSizeInPixels(window, &w, &h);
	} else if (renderer) {
		SDL_GetRendererOutputSize(renderer, &w, &h);
	}
}

int SdlRenderer::Width() const {
	int w = 0, h = 0;
	OutputSize(w, h);
	return w;
}

int SdlRenderer::Height() const {
	int w = 0, h = 0;
	OutputSize(w, h);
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
	Command command;
	command.op = Op::Clear;
	command.color = {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
	pending.commands.push_back(command);
	if (pending.width == 0) {
		// A resized window gets its canvas before the frame is drawn into it.
		if (finishFrame) {
			KeepCanvas();
		}
		pending.width = Width();
		pending.height = Height();
	}
}

void SdlRenderer::DrawTriangles(const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                                const Texture* texture, BlendMode blend) {
	if (!renderer || vertices.empty()) {
		return;
	}
	Command command;
	command.op = Op::Draw;
	command.blend = blend;
	if (const auto* own = dynamic_cast<const SdlTexture*>(texture)) {
		command.texture = own->texture;
		command.textureSerial = own->serial;
	}
	command.firstVertex = static_cast<int>(pending.vertices.size());
	command.vertexCount = static_cast<int>(vertices.size());
	command.firstIndex = static_cast<int>(pending.indices.size());
	command.indexCount = static_cast<int>(indices.size());
	for (const Vertex& v : vertices) {
		pending.vertices.push_back(
		    {{v.x, v.y}, {Channel(v.color.r), Channel(v.color.g), Channel(v.color.b), Channel(v.color.a)}, {v.u, v.v}});
	}
	pending.indices.insert(pending.indices.end(), indices.begin(), indices.end());
	pending.commands.push_back(command);
}

void SdlRenderer::Issue(const SDL_Rect* only) {
	for (; issued < pending.commands.size(); ++issued) {
		const Command& command = pending.commands[issued];
		switch (command.op) {
		case Op::Clear:
			SDL_SetRenderDrawColor(renderer, command.color.r, command.color.g, command.color.b, command.color.a);
			if (only) {
				// A clear ignores the clip; part of the canvas is cleared by filling it.
				SDL_RenderSetClipRect(renderer, only);
				SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
				SDL_RenderFillRect(renderer, only);
			} else {
				SDL_RenderClear(renderer);
			}
			break;
		case Op::Clip: {
			SDL_Rect rect{command.clip.x, command.clip.y, command.clip.w, command.clip.h};
			if (only) {
				SDL_Rect inside{-2, -2, 1, 1};
				if (!command.clipped) {
					inside = *only;
				} else if (!SDL_IntersectRect(&rect, only, &inside)) {
					inside = SDL_Rect{-2, -2, 1, 1};
				}
				SDL_RenderSetClipRect(renderer, &inside);
			} else {
				SDL_RenderSetClipRect(renderer, command.clipped ? &rect : nullptr);
			}
			break;
		}
		case Op::Draw: {
			if (command.texture) {
				SDL_SetTextureBlendMode(command.texture, ToSdl(command.blend));
			}
			SDL_SetRenderDrawBlendMode(renderer, ToSdl(command.blend));
			const int* indices = command.indexCount > 0 ? pending.indices.data() + command.firstIndex : nullptr;
			if (SDL_RenderGeometry(renderer, command.texture, pending.vertices.data() + command.firstVertex,
			                       command.vertexCount, indices, command.indexCount) != 0) {
				Console::Warning(std::string("Renderer: triangles not drawn: ") + SDL_GetError());
			}
			break;
		}
		}
		anyIssued = true;
	}
}

void SdlRenderer::TextureGoing(uint64_t serial) {
	for (size_t i = issued; i < pending.commands.size(); ++i) {
		if (pending.commands[i].textureSerial == serial) {
			// SDL sends its own queue before a texture in it goes; the frame is then drawn whole.
			Issue(nullptr);
			return;
		}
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
	Command command;
	command.op = Op::Clip;
	if (!clips.empty()) {
		const ClipRect& clip = clips.back();
		// SDL treats an empty clip as no clip at all; a one-pixel clip off the canvas hides everything instead.
		command.clip = clip.w > 0 && clip.h > 0 ? clip : ClipRect{-2, -2, 1, 1};
		command.clipped = true;
	}
	// Only the last of clips set in a row takes effect.
	if (!pending.commands.empty() && issued < pending.commands.size() && pending.commands.back().op == Op::Clip) {
		pending.commands.back() = command;
	} else {
		pending.commands.push_back(command);
	}
}

void SdlRenderer::SetSdlClip() {
	for (size_t i = pending.commands.size(); i-- > 0;) {
		const Command& command = pending.commands[i];
		if (command.op == Op::Clip) {
			const SDL_Rect rect{command.clip.x, command.clip.y, command.clip.w, command.clip.h};
			SDL_RenderSetClipRect(renderer, command.clipped ? &rect : nullptr);
			return;
		}
	}
	SDL_RenderSetClipRect(renderer, nullptr);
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
	return std::make_shared<SdlTexture>(texture, width, height, nextTextureSerial++, alive);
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
	// The frame is read as drawn, so it is drawn whole even if it matches the one shown.
	Issue(nullptr);
	anyIssued = true;
	// Reading honours the clip in some back ends; read the whole canvas.
	SDL_RenderSetClipRect(renderer, nullptr);
	const int result = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), w * 4);
	SetSdlClip();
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

bool SdlRenderer::KeepCanvas() {
	if (!finishFrame) {
		// The software surface keeps its pixels from frame to frame itself.
		return true;
	}
	const int w = Width(), h = Height();
	if (canvas && canvasWidth == w && canvasHeight == h) {
		return SDL_GetRenderTarget(renderer) == canvas || SDL_SetRenderTarget(renderer, canvas) == 0;
	}
	if (canvas) {
		SDL_SetRenderTarget(renderer, nullptr);
		SDL_DestroyTexture(canvas);
	}
	// The frame is drawn into a texture that keeps its pixels, so a frame that changed in one place is
	// drawn there only; a window's back buffer has no such promise.
	canvas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
	canvasWidth = w;
	canvasHeight = h;
	if (!canvas || SDL_SetRenderTarget(renderer, canvas) != 0) {
		Console::Warning(std::string("Renderer: no canvas texture (") + SDL_GetError() + "); frames are drawn whole.");
		if (canvas) {
			SDL_DestroyTexture(canvas);
			canvas = nullptr;
		}
		return false;
	}
	return true;
}

void SdlRenderer::Present() {
	if (!renderer) {
		return;
	}
	const auto start = std::chrono::steady_clock::now();
	std::optional<SDL_Rect> changed;
	if (invalid || anyIssued || pending.width != Width() || pending.height != Height()) {
		changed = SDL_Rect{0, 0, Width(), Height()};
	} else {
		changed = Changed(pending, shown);
	}
	lastFrameDrawn = changed.has_value();
	if (changed) {
		const bool whole = changed->x <= 0 && changed->y <= 0 && changed->w >= Width() && changed->h >= Height();
		const bool kept = canvas != nullptr || !finishFrame;
		Issue(whole || !kept ? nullptr : &*changed);
		if (canvas) {
			SDL_SetRenderTarget(renderer, nullptr);
			SDL_RenderSetClipRect(renderer, nullptr);
			SDL_SetTextureBlendMode(canvas, SDL_BLENDMODE_NONE);
			// At 1080 x 1920 the whole copy costs a software GL driver most of a frame.
			const SDL_Rect* part = whole || !presentedKeepsPixels ? nullptr : &*changed;
			SDL_RenderCopy(renderer, canvas, part, part);
		}
		SDL_RenderPresent(renderer);
		if (finishFrame) {
			finishFrame();
		}
		// The next frame draws into the canvas again; a failed canvas means whole frames from now on.
		KeepCanvas();
	}
	// The frame compared with next is the one on screen, so motion too small to draw adds up until it shows.
	if (changed) {
		std::swap(shown, pending);
	}
	pending.Reset();
	issued = 0;
	anyIssued = false;
	invalid = false;
	lastPresentMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace Engine
