#pragma once

#include "platform/render/Renderer.h"

#include <SDL_render.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace Engine {

// The SDL back end. In a window, or headless through SDL's "offscreen" video driver (OpenGL over EGL);
// when neither can start it draws into a software surface, which is slow but needs nothing, so a frame
// can always be rendered and saved. SDL's video starts with the first renderer and stays up for the
// process; the headless choice of the first one holds for the run. A frame's draws are recorded and sent
// to SDL at Present only where they differ from the frame on screen (into a canvas texture that keeps
// its pixels), so an idle screen costs next to nothing; reading pixels always draws the frame whole.
// Main thread only.
class SdlRenderer : public Renderer {
public:
	struct Settings {
		int width = 540;
		int height = 960;
		bool headless = false;
		// Skips the GPU paths: the software surface at once (for tests of that path).
		bool softwareOnly = false;
		std::string title = "Quillmoor";
	};

	// Never null: the software surface is the last resort.
	static std::unique_ptr<SdlRenderer> Create(const Settings& settings);
	~SdlRenderer() override;

	// Null for the software surface.
	SDL_Window* Window() const { return window; }
	// Whether SDL's video (and with it the event queue) is running.
	bool HasVideo() const { return videoStarted; }

	int Width() const override;
	int Height() const override;
	std::string BackendName() const override;

	void Clear(Color color) override;
	void DrawTriangles(const std::vector<Vertex>& vertices, const std::vector<int>& indices, const Texture* texture,
	                   BlendMode blend) override;
	void PushClip(RectF rect) override;
	void PopClip() override;
	std::shared_ptr<Texture> CreateTexture(int width, int height, const uint8_t* rgba) override;
	std::shared_ptr<Texture> LoadTexture(const std::string& path) override;
	std::vector<uint8_t> ReadPixels() override;
	bool Screenshot(const std::string& path) override;
	void Present() override;

	// The next frame is drawn even if it matches the one shown (the window was uncovered or resized).
	void Invalidate() { invalid = true; }
	// Whether the last Present put a new frame on screen, and how long it took (sending the draws,
	// presenting, waiting for the GL driver to finish): the renderer's share of a frame.
	bool LastFrameDrawn() const { return lastFrameDrawn; }
	double LastPresentMilliseconds() const { return lastPresentMs; }

	struct Link;
	// A texture is going: draws recorded with it are sent first, while it still exists.
	void TextureGoing(uint64_t serial);

private:
	struct ClipRect {
		int x, y, w, h;
		bool operator==(const ClipRect&) const = default;
	};
	enum class Op : uint8_t { Clear, Clip, Draw };
	struct Command {
		Op op = Op::Draw;
		SDL_Color color{};
		ClipRect clip{};
		bool clipped = false;
		BlendMode blend = BlendMode::Alpha;
		uint64_t textureSerial = 0;
		SDL_Texture* texture = nullptr;
		int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
		bool SameAs(const Command& other) const;
	};
	struct Frame {
		std::vector<Command> commands;
		std::vector<SDL_Vertex> vertices;
		std::vector<int> indices;
		int width = 0, height = 0;
		void Reset();
	};

	SdlRenderer() = default;
	bool StartWithVideo(const Settings& settings);
	bool StartSoftware(const Settings& settings);
	void ApplyClip();
	void SetSdlClip();
	// Sends the recorded commands not yet sent to SDL, all of the canvas or only inside a rectangle.
	void Issue(const SDL_Rect* only);
	// Where the frame differs from the one before: none, a part, or the whole canvas.
	static std::optional<SDL_Rect> Changed(const Frame& now, const Frame& before);
	// Makes the canvas texture the frames are drawn into (OpenGL); false when there is none.
	bool KeepCanvas();
	void OutputSize(int& w, int& h) const;

	SDL_Window* window = nullptr;
	SDL_Renderer* renderer = nullptr;
	SDL_Surface* surface = nullptr;
	bool videoStarted = false;
	// The GL driver's glFinish, when the renderer draws through OpenGL; null otherwise.
	void (*finishFrame)() = nullptr;
	std::vector<ClipRect> clips;
	SDL_Texture* canvas = nullptr;
	int canvasWidth = 0, canvasHeight = 0;
	// Whether what was presented stays as it was until the next present: an offscreen surface does, a
	// window's back buffer does not promise to. Only then is a frame that changed in one place copied
	// from the canvas there only.
	bool presentedKeepsPixels = false;
	Frame pending;
	Frame shown;
	size_t issued = 0;
	bool anyIssued = false;
	bool invalid = true;
	bool lastFrameDrawn = false;
	double lastPresentMs = 0;
	uint64_t nextTextureSerial = 1;
	// Textures may outlive the renderer; they check this before freeing what SDL already freed.
	std::shared_ptr<Link> alive;
};

} // namespace Engine
