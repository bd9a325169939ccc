#pragma once

#include "platform/scene/Vector.h"

#include <any>

namespace Engine {
class GameObject;
}

namespace Pelkan {

// A row of the recycling vertical list: its object, its sub-item nearest in height to a point, and
// filling it for a data entry, which the data provider does each time it hands the row out.
class IScrollItem {
public:
	virtual ~IScrollItem() = default;
	virtual Engine::GameObject* GetItemObject() = 0;
	virtual Engine::GameObject* GetSubItem(Engine::Vector3 point) = 0;
	virtual void SetUp(const std::any& data) = 0;
};

} // namespace Pelkan
