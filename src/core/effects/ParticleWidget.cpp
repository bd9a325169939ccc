/*
 * Start puts the object in the ParticleControl list that widgetType selects. SetCurrent must have
 * run before that, because without a registry it only warns and returns.
 */
#include "core/effects/ParticleWidget.h"

#include "core/effects/ParticleControl.h"
#include "core/framework/Log.h"

namespace Pelkan {

void ParticleWidget::Start() {
	ParticleControl* control = ParticleControl::Current();
	if (!control) {
		Log::Warn("ParticleWidget", "No effect registry yet; this effect will not hide under full-screen popups.");
		return;
	}
	switch (widgetType) {
	case WidgetType::Particle:
		control->AddPtcl(gameObject());
		break;
	case WidgetType::Butterfly:
		control->AddButterfly(gameObject());
		break;
	case WidgetType::Bee:
		control->AddBee(gameObject());
		break;
	}
}

} // namespace Pelkan
