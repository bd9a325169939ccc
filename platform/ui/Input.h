#pragma once

#include "platform/scene/Vector.h"

#include <string>
#include <vector>

union SDL_Event;

namespace Engine {

// Touch and key state of the frame, fed from SDL events. The mouse's left button is the first touch
// (finger id 0); real fingers follow. Positions are screen pixels from the bottom-left corner. With
// multi-touch off only the first finger down counts. Escape (and Android's back key) is the back key.
// State of a frame is cleared by EndFrame, after the frame's updates. Main thread only.
class Input {
public:
	enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
	struct Touch {
		int fingerId = 0;
		Vector2 position;
		// Movement since the previous frame.
		Vector2 deltaPosition;
		TouchPhase phase = TouchPhase::Began;
	};

	// The path every SDL event takes (the App's event hook; tests build SDL events by hand).
	static void FeedSdlEvent(const SDL_Event& event);
	// Ends the frame: lifted touches go, moved ones become stationary, key presses are forgotten.
	static void EndFrame();
	// Forgets everything (tests).
	static void Reset();

	static int touchCount();
	static Touch GetTouch(int index);
	static bool multiTouchEnabled();
	static void SetMultiTouchEnabled(bool value);
	static bool touchSupported() { return true; }
	// The back key went down this frame.
	static bool BackKeyDown();
	// What was typed this frame, in order: UTF-8 text, '\b' for Backspace, '\n' for Return.
	static const std::string& inputString();
	// Where the mouse (or first finger) is.
	static Vector2 mousePosition();

private:
	static void Press(int fingerId, Vector2 position);
	static void Move(int fingerId, Vector2 position);
	static void Release(int fingerId, Vector2 position);
};

} // namespace Engine
