/*
 * Stateless helpers that read the clock, the screen size and the first touch on each call, and
 * walk or convert between UI rectangles. World width is derived from world height, which in turn
 * comes from the half-height helper, so all three follow a change of screen size at once. Calls
 * that cannot be served log a warning and return.
 */
#include "core/framework/Utilities.h"

#include "core/framework/Log.h"
#include "platform/base/DateTime.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"

#include <string>

namespace Pelkan {

namespace {

constexpr std::string_view TAG = "Utilities";

float OrthographicHalfHeight() {
	// The cast comes before the division, so an odd height keeps its half: 1081 gives 540.5.
	return static_cast<float>(Engine::Device::ScreenHeight()) / 2;
}

// Where the pivot sits from the rectangle's lower-left corner, less that corner's own offset.
Engine::Vector2 PivotOffset(const Engine::RectTransform& rect) {
	const Engine::RectF r = rect.rect();
	// With width 100, pivot x 0.5 and r.x at -50, the x part is 50 - 50 = 0.
	return {r.width * rect.pivot().x + r.x, r.height * rect.pivot().y + r.y};
}

bool FirstTouchIn(Engine::Input::TouchPhase phase) {
	// The count is tested first, so touch 0 is read only when there is one.
	return Engine::Input::touchCount() > 0 && Engine::Input::GetTouch(0).phase == phase;
}

} // namespace

double Utilities::SystemTimeInMilliseconds() {
	const int64_t ticks = Engine::DateTime::UtcNow().Ticks() - Engine::DateTime::UNIX_EPOCH_TICKS;
	return static_cast<double>(ticks) / Engine::TimeSpan::TICKS_PER_MILLISECOND;
}

float Utilities::WorldWidth() {
	const int height = Engine::Device::ScreenHeight();
	// A zero height gives aspect 0, and so width 0, instead of a division by zero. At 1920 x 1080
	// the result is about 1920.
	const float aspect = height > 0 ? static_cast<float>(Engine::Device::ScreenWidth()) / height : 0;
	return WorldHeight() * aspect;
}

float Utilities::WorldHeight() {
	return 2 * OrthographicHalfHeight();
}

Engine::Vector2 Utilities::MousePosition() {
	return Engine::Input::touchCount() > 0 ? Engine::Input::GetTouch(0).position : Engine::Vector2{};
}

bool Utilities::MouseDown() {
	return FirstTouchIn(Engine::Input::TouchPhase::Began);
}

bool Utilities::MouseUp() {
	return FirstTouchIn(Engine::Input::TouchPhase::Ended);
}

Engine::Canvas* Utilities::GetCanvas(const Engine::Transform* transform) {
	// The walk starts at the transform itself; a null one skips the loop.
	for (const Engine::Transform* at = transform; at; at = at->Parent()) {
		if (Engine::Canvas* canvas = at->gameObject()->GetComponent<Engine::Canvas>()) {
			return canvas;
		}
	}
	return nullptr;
}

Engine::Camera* Utilities::GetCanvasCamera(const Engine::Transform*) {
	return nullptr;
}

Engine::Vector2 Utilities::SwitchToRectTransform(const Engine::RectTransform* from, const Engine::RectTransform* to) {
	if (!from || !to) {
		Log::Warn(TAG, "SwitchToRectTransform needs both rectangles; (0, 0) is returned.");
		return {};
	}
	const Engine::Vector3 world = from->Position();
	const Engine::Vector2 screenPoint = from->WorldToScreenPoint(world) + PivotOffset(*from);
	// A squashed target (zero scale) has no local point; its origin stands in.
	Engine::Vector2 local;
	to->ScreenPointToLocalPoint(screenPoint, local);
	// Takes off the target's own offset, as from's was added above: local (30, 10) less (5, 0)
	// gives (25, 10).
	return local - PivotOffset(*to);
}

void Utilities::CallExternalAndroid(std::string_view methodname, const Engine::Args&) {
	// A literal and a string_view cannot be joined with +, hence the copy into a string.
	Log::Warn(TAG, "CallExternalAndroid(" + std::string(methodname) + ") is not available on this platform.");
}

} // namespace Pelkan
