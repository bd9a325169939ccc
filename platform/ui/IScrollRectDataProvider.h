#pragma once

namespace Engine {

class GameObject;
class Transform;

// Where a recycling list gets its rows: how many there are, a view object for a row (from a pool,
// already filled for that row) and where a row's view goes when it scrolls out.
class IScrollRectDataProvider {
public:
	virtual ~IScrollRectDataProvider() = default;
	virtual GameObject* GetObject(int position) = 0;
	virtual void ReturnObject(Transform* go) = 0;
	virtual int GetTotalCount() = 0;
};

} // namespace Engine
