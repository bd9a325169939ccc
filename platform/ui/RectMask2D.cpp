/*
 * Encloses the object's four world corners in an upright rectangle by taking the smallest and
 * largest x and y, and returns a default RectF when the object has no RectTransform.
 */
#include "platform/ui/RectMask2D.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

RectF RectMask2D::ScreenRect() const {
	const RectTransform* rect = RectTransform::Of(gameObject());
	if (!rect) {
		return {};
	}
	Vector3 corners[4];
	rect->GetWorldCorners(corners);
	float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
	for (const Vector3& c : corners) {
		minX = std::min(minX, c.x);
		maxX = std::max(maxX, c.x);
		minY = std::min(minY, c.y);
		maxY = std::max(maxY, c.y);
	}
	return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace Engine
