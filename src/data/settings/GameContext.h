#pragma once

#include "core/framework/SingleInstanceBase.h"

#include <string>

namespace Engine {
class Canvas;
}

namespace Pelkan::Model {

// How the root canvas is drawn.
enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// Which side of the screen decides the other when fitting the reference shape.
enum class AspectMode {
	None = 0,
	WidthControlsHeight = 1,
	HeightControlsWidth = 2,
	FitInParent = 3,
	EnvelopeParent = 4
};

// Screen and canvas facts of the run and the app version. The UI controller fills it once at
// start-up before any screen shows; everything else only reads it. Main thread only.
// Not the profile's weekly context of the same short name.
class GameContext : public SingleInstanceBase<GameContext> {
public:
	Engine::Canvas* RootCanvas() const { return rootCanvas; }
	void SetRootCanvas(Engine::Canvas* v) { rootCanvas = v; }
	Model::RenderMode RenderMode() const { return renderMode; }
	void SetRenderMode(Model::RenderMode v) { renderMode = v; }
	float ReferenceResolutionX() const { return referenceResolutionX; }
	void SetReferenceResolutionX(float v) { referenceResolutionX = v; }
	float ReferenceResolutionY() const { return referenceResolutionY; }
	void SetReferenceResolutionY(float v) { referenceResolutionY = v; }
	// Pixels.
	float ScreenWidth() const { return screenWidth; }
	void SetScreenWidth(float v) { screenWidth = v; }
	float ScreenHeight() const { return screenHeight; }
	void SetScreenHeight(float v) { screenHeight = v; }
	// The root UI rectangle after the notch offsets, in canvas units.
	float GameAreaWidth() const { return gameAreaWidth; }
	void SetGameAreaWidth(float v) { gameAreaWidth = v; }
	float GameAreaHeight() const { return gameAreaHeight; }
	void SetGameAreaHeight(float v) { gameAreaHeight = v; }
	bool IsNotchScreen() const { return isNotchScreen; }
	void SetIsNotchScreen(bool v) { isNotchScreen = v; }
	float TopNotchHeight() const { return topNotchHeight; }
	void SetTopNotchHeight(float v) { topNotchHeight = v; }
	float BottomNotchHeight() const { return bottomNotchHeight; }
	void SetBottomNotchHeight(float v) { bottomNotchHeight = v; }
	Model::AspectMode AspectMode() const { return aspectMode; }
	void SetAspectMode(Model::AspectMode v) { aspectMode = v; }
	float AspectRatio() const { return aspectRatio; }
	void SetAspectRatio(float v) { aspectRatio = v; }
	float XScale() const { return xScale; }
	void SetXScale(float v) { xScale = v; }
	float YScale() const { return yScale; }
	void SetYScale(float v) { yScale = v; }
	float DPI() const { return dpi; }
	void SetDPI(float v) { dpi = v; }
	const std::string& AppVersion() const { return appVersion; }
	void SetAppVersion(std::string v) { appVersion = std::move(v); }

	// Derived.
	// The screen height in density-independent units.
	float ScreentHeightByDP() const { return (screenHeight - 0.5f) * 160 / dpi; }
	// Taller than the reference shape.
	bool IsHigherScreen() const { return screenHeight / screenWidth - referenceResolutionY / referenceResolutionX > 0; }
	bool IsIpad() const { return false; }
	std::string ToString() const;

private:
	Engine::Canvas* rootCanvas = nullptr;
	Model::RenderMode renderMode = Model::RenderMode::ScreenSpaceCamera;
	float referenceResolutionX = 1080;
	float referenceResolutionY = 1920;
	float screenWidth = 1080;
	float screenHeight = 1920;
	float gameAreaWidth = 1080;
	float gameAreaHeight = 1920;
	bool isNotchScreen = false;
	float topNotchHeight = 0;
	float bottomNotchHeight = 0;
	Model::AspectMode aspectMode = Model::AspectMode::WidthControlsHeight;
	float aspectRatio = 0.5625f;
	float xScale = 1;
	float yScale = 1;
	float dpi = 1;
	std::string appVersion;
};

const char* RenderModeName(RenderMode mode);
const char* AspectModeName(AspectMode mode);

} // namespace Pelkan::Model
