#pragma once

#include "platform/base/Args.h"
#include "platform/scene/Vector.h"

#include <string_view>
#include <utility>

namespace Engine {
// No camera type exists: every canvas draws as a screen overlay.
class Camera;
class Canvas;
class RectTransform;
class Transform;
} // namespace Engine

namespace Pelkan {

// Small clock, screen, input and canvas helpers of the framework. Main thread only, except the clock.
class Utilities {
public:
	// Milliseconds, with fraction, from 1970-01-01 00:00 UTC to now (read through the wall clock).
	static double SystemTimeInMilliseconds();

	// Screen. The game is drawn without a camera; these answer for a 2D orthographic one whose half-height
	// is half the screen height in pixels, so a world unit is a screen pixel as on the UI's overlay.
	static float WorldWidth();
	static float WorldHeight();

	// Input: the mouse is the first touch. Pixels from the bottom-left corner; (0, 0) without a touch.
	static Engine::Vector2 MousePosition();
	// The first touch began (ended) this frame.
	static bool MouseDown();
	static bool MouseUp();

	// Canvases. The nearest canvas on the transform or above it, whether enabled or not; null when none.
	static Engine::Canvas* GetCanvas(const Engine::Transform* transform);
	// Always null: only a canvas drawn through a camera has one, and every canvas here is a screen overlay.
	static Engine::Camera* GetCanvasCamera(const Engine::Transform* transform);
	// Where from's pivot lies in to's local units (relative to to's pivot). (0, 0) when either is null.
	static Engine::Vector2 SwitchToRectTransform(const Engine::RectTransform* from, const Engine::RectTransform* to);

	// The desktop has no Android activity: the call is refused with a warning (the second form answers T{}).
	static void CallExternalAndroid(std::string_view methodname, const Engine::Args& args = {});
	template <class T>
	static T CallExternalAndroid(std::string_view methodname, const Engine::Args& args = {}) {
		CallExternalAndroid(methodname, args);
		return T{};
	}

	template <class T>
	static void SwapValue(T& a, T& b) {
		std::swap(a, b);
	}
};

} // namespace Pelkan
