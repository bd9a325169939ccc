#pragma once

#include "platform/render/Renderer.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace Engine {

// The SDL back end. In a window, or headless through SDL's "offscreen" video driver (OpenGL over EGL);
// when neither can start it draws into a software surface, which is slow but needs nothing, so a frame
// can always be rendered and saved. SDL's video starts with the first renderer and stays up for the
// process; the headless choice of the first one holds for the run. Main thread only.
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

private:
	struct ClipRect {
		int x, y, w, h;
	};

	SdlRenderer() = default;
	bool StartWithVideo(const Settings& settings);
	bool StartSoftware(const Settings& settings);
	void ApplyClip();

	SDL_Window* window = nullptr;
	SDL_Renderer* renderer = nullptr;
	SDL_Surface* surface = nullptr;
	bool videoStarted = false;
	// The GL driver's glFinish, when the renderer draws through OpenGL; null otherwise.
	void (*finishFrame)() = nullptr;
	std::vector<ClipRect> clips;
	// Textures may outlive the renderer; they check this before freeing what SDL already freed.
	std::shared_ptr<const int> alive = std::make_shared<const int>(0);
};

} // namespace Engine
