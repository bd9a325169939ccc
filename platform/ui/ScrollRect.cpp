/*
 * Moves a content rectangle under a viewport and reports where it stands. UpdateBounds brings both
 * rectangles into the viewport's local units, and CalculateOffset compares them to tell how far
 * the content must come back. A drag stores the cursor and the content position at its start, and
 * OnDrag places the content from that pair instead of adding up steps. LateUpdate springs or
 * glides the content while no drag runs, measures its speed during one, and finally compares with
 * the last frame to raise the event. After the content moves, the bounds must be refreshed before
 * they are read again.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

// A critically damped spring, where exp approximates e^-x and stays within 0 to 1, so long frames
// do not blow up. The velocity is read and written, and the caller must keep it between frames.
// From 0 towards 10 at rest, with smoothTime 0.1 and deltaTime 0.02, the result is about 0.62 and
// the velocity about 53.6.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
	smoothTime = std::max(0.0001f, smoothTime);
	const float omega = 2 / smoothTime;
	const float x = omega * deltaTime;
	const float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
	const float change = current - target;
	const float temp = (velocity + omega * change) * deltaTime;
	velocity = (velocity - omega * temp) * exp;
	float output = target + (change + temp) * exp;
	// Crossing the target lands on it, and as the output then equals the target, the velocity
	// becomes zero.
	if ((target - current > 0) == (output > target)) {
		output = target;
		velocity = deltaTime > 0 ? (output - target) / deltaTime : 0;
	}
	return output;
}

float& Axis(Vector2& v, int axis) {
	return axis == 0 ? v.x : v.y;
}
float Axis(const Vector2& v, int axis) {
	return axis == 0 ? v.x : v.y;
}

} // namespace

RectTransform* ScrollRect::content() const {
	return RectTransform::Of(contentObject.Get());
}

void ScrollRect::SetContent(RectTransform* value) {
	contentObject = value ? value->gameObject() : nullptr;
}

RectTransform* ScrollRect::viewport() const {
	RectTransform* view = RectTransform::Of(viewportObject.Get());
	return view ? view : RectTransform::Of(gameObject());
}

void ScrollRect::SetViewport(RectTransform* value) {
	viewportObject = value ? value->gameObject() : nullptr;
}

void ScrollRect::UpdateBounds() {
	RectTransform* view = viewport();
	RectTransform* body = content();
	if (!view) {
		return;
	}
	const RectF r = view->rect();
	viewBounds = {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
	if (!body) {
		// Equal bounds make the offset and the hidden size zero, so readers need no case for
		// absent content.
		contentBounds = viewBounds;
		return;
	}
	Vector3 corners[4];
	body->GetWorldCorners(corners);
	// Starts inside out, so the first corner sets both ends.
	Vector2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
	Vector2 max{-min.x, -min.y};
	for (const Vector3& corner : corners) {
		// Going through world units takes in the content's scale and rotation; the result is the
		// upright box around its four corners.
		const Vector3 local = view->InverseTransformPoint(corner);
		min = {std::min(min.x, local.x), std::min(min.y, local.y)};
		max = {std::max(max.x, local.x), std::max(max.y, local.y)};
	}
	// Content smaller than the view is treated as view-sized, placed by its pivot.
	const Vector2 pivot = body->pivot();
	for (int axis = 0; axis < 2; ++axis) {
		// A view from 0 to 100 with content from 70 to 100 and pivot 1 has an excess of 70, all
		// added below, giving 0 to 100. Without this, short content would count as pulled away
		// from an end.
		const float excess = Axis(viewBounds.size(), axis) - (Axis(max, axis) - Axis(min, axis));
		if (excess > 0) {
			Axis(min, axis) -= excess * Axis(pivot, axis);
			Axis(max, axis) += excess * (1 - Axis(pivot, axis));
		}
	}
	contentBounds = {min, max};
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
	Vector2 offset;
	if (movementType == MovementType::Unrestricted) {
		return offset;
	}
	for (int axis = 0; axis < 2; ++axis) {
		if (!(axis == 0 ? horizontal : vertical)) {
			continue;
		}
		// With a view from 0 to 100, content from -50 to 100 moved by 60 starts at 10, which
		// leaves a gap, so the offset is -10. The 0.001 margin keeps rounding errors from starting
		// a spring.
		const float min = Axis(contentBounds.min, axis) + Axis(delta, axis);
		const float max = Axis(contentBounds.max, axis) + Axis(delta, axis);
		if (min > Axis(viewBounds.min, axis) + 0.001f) {
			Axis(offset, axis) = Axis(viewBounds.min, axis) - min;
		} else if (max < Axis(viewBounds.max, axis) - 0.001f) {
			Axis(offset, axis) = Axis(viewBounds.max, axis) - max;
		}
	}
	return offset;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize) {
	if (viewSize <= 0) {
		return 0;
	}
	// Grows with the overshoot but levels off towards viewSize: 100 past the end of a view of 100
	// gives about 35.5. The sign follows overStretching.
	return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1 : 1);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
	// Drops the speed of an earlier glide, so the content does not coast on under a new press.
	speed = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
	if (!IsActiveAndEnabled() || !content()) {
		return;
	}
	UpdateBounds();
	pointerStartLocalCursor = {};
	// From the press, so the content follows the finger exactly, not from where the drag threshold broke.
	viewport()->ScreenPointToLocalPoint(data.pressPosition, pointerStartLocalCursor);
	contentStartPosition = content()->anchoredPosition();
	dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
	// A drag that OnBeginDrag turned down never set the flag, so its moves are ignored here.
	if (!dragging || !IsActiveAndEnabled() || !content()) {
		return;
	}
	Vector2 local;
	if (!viewport()->ScreenPointToLocalPoint(data.position, local)) {
		return;
	}
	UpdateBounds();
	const Vector2 pointerDelta = local - pointerStartLocalCursor;
	Vector2 position = contentStartPosition + pointerDelta;
	// The bounds describe the content where it is now, so the delta is taken from its current
	// position and not from the drag's start.
	const Vector2 offset = CalculateOffset(position - content()->anchoredPosition());
	position = position + offset;
	// The offset has just put the content back at its end; this lets part of the overshoot through
	// again. An offset of -100 in a view of 100 leaves the content about 35.5 past the end.
	if (movementType == MovementType::Elastic) {
		if (offset.x != 0) {
			position.x -= RubberDelta(offset.x, viewBounds.size().x);
		}
		if (offset.y != 0) {
			position.y -= RubberDelta(offset.y, viewBounds.size().y);
		}
	}
	SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
	dragging = false;
}

void ScrollRect::OnDisable() {
	dragging = false;
	speed = {};
}

// A locked axis keeps its current value. The event is not raised here; ReportIfChanged notices the
// move during LateUpdate.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
	RectTransform* body = content();
	if (!body) {
		return;
	}
	Vector2 current = body->anchoredPosition();
	if (!horizontal) {
		position.x = current.x;
	}
	if (!vertical) {
		position.y = current.y;
	}
	if (position != current) {
		body->SetAnchoredPosition(position);
		UpdateBounds();
	}
}

void ScrollRect::LateUpdate() {
	RectTransform* body = content();
	if (!body) {
		return;
	}
	// Unscaled time keeps the motion independent of the game's time scale.
	const float dt = static_cast<float>(Time::unscaledDeltaTime());
	UpdateBounds();
	const Vector2 offset = CalculateOffset({});
	if (!dragging && dt > 0 && (offset != Vector2{} || speed != Vector2{})) {
		Vector2 position = body->anchoredPosition();
		for (int axis = 0; axis < 2; ++axis) {
			if (movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
				float v = Axis(speed, axis);
				Axis(position, axis) =
				    SmoothDamp(Axis(body->anchoredPosition(), axis),
				               Axis(body->anchoredPosition(), axis) + Axis(offset, axis), v, elasticity, dt);
				// Speeds under one unit per second count as rest, so the motion comes to an end.
				Axis(speed, axis) = std::fabs(v) < 1 ? 0 : v;
			} else if (inertia) {
				// Raising to dt makes the decay independent of the frame rate: at 0.135, a speed
				// of 1000 falls to 135 after one second, however many frames that took.
				Axis(speed, axis) *= std::pow(decelerationRate, dt);
				if (std::fabs(Axis(speed, axis)) < 1) {
					Axis(speed, axis) = 0;
				}
				Axis(position, axis) += Axis(speed, axis) * dt;
			} else {
				Axis(speed, axis) = 0;
			}
		}
		if (movementType == MovementType::Clamped) {
			// The glide above ignores the ends; the new position is pulled back here before it is
			// applied.
			const Vector2 clampOffset = CalculateOffset(position - body->anchoredPosition());
			position = position + clampOffset;
		}
		SetContentAnchoredPosition(position);
	}
	// Needs previousPosition from the last frame, so ReportIfChanged, which overwrites it, has to
	// come afterwards. The blend evens out jerky input: a frame of 0.02 seconds takes over 20% of
	// the new speed, one of 0.1 or longer all of it.
	if (dragging && inertia && dt > 0 && hasPrevious) {
		const Vector2 newVelocity = (body->anchoredPosition() - previousPosition) * (1 / dt);
		const float t = std::min(1.0f, dt * 10);
		speed = speed + (newVelocity - speed) * t;
	}
	ReportIfChanged();
}

void ScrollRect::ReportIfChanged() {
	RectTransform* body = content();
	const Vector2 position = body->anchoredPosition();
	// Bounds count as well, since resized content changes the normalized position without moving.
	// The first pass only records a baseline and raises nothing.
	const bool changed = !hasPrevious || position != previousPosition ||
	                     contentBounds.min != previousContentBounds.min ||
	                     contentBounds.max != previousContentBounds.max || viewBounds.min != previousViewBounds.min ||
	                     viewBounds.max != previousViewBounds.max;
	previousPosition = position;
	previousContentBounds = contentBounds;
	previousViewBounds = viewBounds;
	const bool first = !hasPrevious;
	hasPrevious = true;
	if (changed && !first) {
		onValueChanged.Invoke(normalizedPosition());
	}
}

void ScrollRect::ShiftContent(Vector2 delta) {
	RectTransform* body = content();
	if (!body) {
		return;
	}
	body->SetAnchoredPosition(body->anchoredPosition() + delta);
	// The drag start and the last position shift along, so the next OnDrag does not jump back and
	// the speed measurement sees no movement.
	contentStartPosition = contentStartPosition + delta;
	previousPosition = previousPosition + delta;
	UpdateBounds();
}

float ScrollRect::horizontalNormalizedPosition() const {
	const_cast<ScrollRect*>(this)->UpdateBounds();
	const float hidden = contentBounds.size().x - viewBounds.size().x;
	// With nothing hidden the division below would fail, so the answer is one of the two ends.
	if (hidden <= 0.001f) {
		return viewBounds.min.x > contentBounds.min.x + 0.001f ? 1.0f : 0.0f;
	}
	return (viewBounds.min.x - contentBounds.min.x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() const {
	const_cast<ScrollRect*>(this)->UpdateBounds();
	const float hidden = contentBounds.size().y - viewBounds.size().y;
	if (hidden <= 0.001f) {
		return viewBounds.min.y > contentBounds.min.y + 0.001f ? 1.0f : 0.0f;
	}
	return (viewBounds.min.y - contentBounds.min.y) / hidden;
}

Vector2 ScrollRect::normalizedPosition() const {
	return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
	SetNormalizedPosition(value.x, 0);
	SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
	RectTransform* body = content();
	if (!body) {
		return;
	}
	UpdateBounds();
	const float hidden = Axis(contentBounds.size(), axis) - Axis(viewBounds.size(), axis);
	// With a view from 0 to 100 and content from -150 to 100, 150 is hidden; a value of 0.5 wants
	// the content to start at -75, a shift of 75. Values outside 0 to 1 are not clamped.
	const float targetMin = Axis(viewBounds.min, axis) - value * hidden;
	const float shift = targetMin - Axis(contentBounds.min, axis);
	if (std::fabs(shift) > 0.001f) {
		Vector2 position = body->anchoredPosition();
		Axis(position, axis) += shift;
		body->SetAnchoredPosition(position);
		// Stops a running glide on this axis from carrying the content away from the requested
		// place.
		Axis(speed, axis) = 0;
		UpdateBounds();
	}
}

} // namespace Engine
