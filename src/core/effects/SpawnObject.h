#pragma once

#include "core/pages/UIComponentBase.h"

namespace Pelkan {

// A pooled copy that lives a while: Spawned notes the real time, and once destroyThreshold real seconds
// have passed it gives itself back to its pool (and again at each later expiry, which changes nothing
// while it is hidden by its canvas group).
class SpawnObject : public UIComponentBase {
public:
	virtual void Spawned();
	void Die();
	// The parent's UI rectangle, or null.
	Engine::RectTransform* ParentRectT() const;

	int destroyThreshold = 20;
	double _BeginTime = 0;

protected:
	void Update() override;
};

} // namespace Pelkan
