#pragma once

#include "core/framework/BaseBehaviour.h"

namespace Pelkan {

// Marks its object as a decorative effect: on its first frame it joins the UI controller's effect registry
// (ParticleControl) in the list of its kind, and never leaves it.
class ParticleWidget : public BaseBehaviour {
public:
	enum class WidgetType { Particle = 0, Butterfly = 1, Bee = 2 };

	WidgetType widgetType = WidgetType::Particle;

protected:
	void Start() override;
};

} // namespace Pelkan
