/*
 * Copies the latest measured rate to the label each frame, leaving it alone while the label or
 * FPSScript is absent.
 */
#include "core/diagnostics/TestUI.h"

#include "core/diagnostics/FPSScript.h"
#include "platform/ui/Text.h"

#include <cstdio>

namespace Pelkan {

void TestUI::Update() {
	if (!fpsText || !FPSScript::Exists()) {
		return;
	}
	char text[32];
	std::snprintf(text, sizeof text, "FPS:%.2f", static_cast<double>(FPSScript::Instance()->FPS));
	fpsText->SetText(text);
}

} // namespace Pelkan
