/*
 * Turns SDL events into touch, back key and typed text state that the getters read during a frame.
 * FeedSdlEvent converts positions to a bottom-left origin and routes mouse and finger events
 * through the same Press, Move and Release steps, which edit one shared list of touches. EndFrame
 * then drops the finished touches and resets what belongs to a single frame.
 */
#include "platform/ui/Input.h"

#include "platform/device/Device.h"

#include <SDL.h>

#include <algorithm>

namespace Engine {

namespace {

struct State {
	// Lifted touches stay here as Ended until EndFrame, so the frame's readers can see them.
	std::vector<Input::Touch> touches;
	bool multiTouch = true;
	bool backDown = false;
	std::string typed;
	Vector2 mouse;
	// SDL finger ids mapped to ours (1 and up; 0 is the mouse).
	std::vector<std::pair<SDL_FingerID, int>> fingers;
};

State& Shared() {
	static State state;
	return state;
}

Vector2 FromWindow(float x, float y) {
	return {x, static_cast<float>(Device::ScreenHeight()) - y};
}

// Gives a finger the lowest free number, so with 1 and 2 down, lifting 1 makes the next finger 1
// again. Without create, an unknown finger yields -1.
int FingerNumber(SDL_FingerID id, bool create) {
	auto& fingers = Shared().fingers;
	for (const auto& [sdl, ours] : fingers) {
		if (sdl == id) {
			return ours;
		}
	}
	if (!create) {
		return -1;
	}
	int next = 1;
	while (std::any_of(fingers.begin(), fingers.end(), [next](const auto& f) { return f.second == next; })) {
		++next;
	}
	fingers.emplace_back(id, next);
	return next;
}

Input::Touch* Find(int fingerId) {
	for (Input::Touch& touch : Shared().touches) {
		// Ended touches are passed over, because a number can be reused within the frame and must
		// then start a touch of its own.
		if (touch.fingerId == fingerId && touch.phase != Input::TouchPhase::Ended) {
			return &touch;
		}
	}
	return nullptr;
}

} // namespace

void Input::Press(int fingerId, Vector2 position) {
	State& state = Shared();
	const bool anyDown = std::any_of(state.touches.begin(), state.touches.end(),
	                                 [](const Touch& t) { return t.phase != TouchPhase::Ended; });
	// A refused finger gets no touch, so its later moves and its release find nothing to change.
	if (!state.multiTouch && anyDown) {
		return;
	}
	if (Find(fingerId)) {
		return;
	}
	state.touches.push_back({fingerId, position, {}, TouchPhase::Began});
	if (fingerId == 0 || state.touches.size() == 1) {
		state.mouse = position;
	}
}

void Input::Move(int fingerId, Vector2 position) {
	if (Touch* touch = Find(fingerId)) {
		// Several moves can arrive in one frame, so they add up: 3 and then 4 pixels give 7.
		touch->deltaPosition = touch->deltaPosition + (position - touch->position);
		touch->position = position;
		// Began outlasts moves within the frame; otherwise a press followed at once by a move
		// would never be seen as a press.
		if (touch->phase != TouchPhase::Began) {
			touch->phase = TouchPhase::Moved;
		}
	}
}

void Input::Release(int fingerId, Vector2 position) {
	if (Touch* touch = Find(fingerId)) {
		// Moving comes first, so the last stretch counts in the delta; once the phase is Ended,
		// Find would no longer return this touch.
		Move(fingerId, position);
		touch->phase = TouchPhase::Ended;
	}
}

void Input::FeedSdlEvent(const SDL_Event& event) {
	State& state = Shared();
	switch (event.type) {
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		// Fingers also arrive as mouse events; they are taken from the finger events instead.
		if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
			return;
		}
		state.mouse = FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
		event.type == SDL_MOUSEBUTTONDOWN ? Press(0, state.mouse) : Release(0, state.mouse);
		return;
	case SDL_MOUSEMOTION:
		if (event.motion.which == SDL_TOUCH_MOUSEID) {
			return;
		}
		state.mouse = FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
		Move(0, state.mouse);
		return;
	case SDL_FINGERDOWN:
	case SDL_FINGERMOTION:
	case SDL_FINGERUP: {
		const Vector2 position =
		    FromWindow(event.tfinger.x * Device::ScreenWidth(), event.tfinger.y * Device::ScreenHeight());
		// A number is handed out on finger down alone; motion or lifting of an unknown finger is
		// dropped.
		const int id = FingerNumber(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
		if (id < 0) {
			return;
		}
		if (event.type == SDL_FINGERDOWN) {
			Press(id, position);
		} else if (event.type == SDL_FINGERMOTION) {
			Move(id, position);
		} else {
			Release(id, position);
			// Frees the number after Release, which still needed it.
			std::erase_if(state.fingers, [&event](const auto& f) { return f.first == event.tfinger.fingerId; });
		}
		return;
	}
	case SDL_KEYDOWN:
		// Holding the key counts once, as repeats are ignored here. Repeats of Backspace and
		// Return below do go through.
		if ((event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) && !event.key.repeat) {
			state.backDown = true;
		} else if (event.key.keysym.sym == SDLK_BACKSPACE) {
			state.typed += '\b';
		} else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
			state.typed += '\n';
		}
		return;
	case SDL_TEXTINPUT:
		state.typed += event.text.text;
		return;
	default:
		return;
	}
}

void Input::EndFrame() {
	State& state = Shared();
	std::erase_if(state.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
	for (Touch& touch : state.touches) {
		touch.phase = TouchPhase::Stationary;
		touch.deltaPosition = {};
	}
	state.backDown = false;
	state.typed.clear();
}

void Input::Reset() {
	// The multi-touch switch is a setting, not input, so it survives the reset.
	const bool multiTouch = Shared().multiTouch;
	Shared() = State{};
	Shared().multiTouch = multiTouch;
}

int Input::touchCount() {
	return static_cast<int>(Shared().touches.size());
}

Input::Touch Input::GetTouch(int index) {
	const auto& touches = Shared().touches;
	// An index out of range gives a default Touch, so callers should check touchCount first.
	return index >= 0 && index < static_cast<int>(touches.size()) ? touches[static_cast<size_t>(index)] : Touch{};
}

bool Input::multiTouchEnabled() {
	return Shared().multiTouch;
}

void Input::SetMultiTouchEnabled(bool value) {
	Shared().multiTouch = value;
}

bool Input::BackKeyDown() {
	return Shared().backDown;
}

Vector2 Input::mousePosition() {
	return Shared().mouse;
}

const std::string& Input::inputString() {
	return Shared().typed;
}

} // namespace Engine
