/*
 * Turns the screen and canvas facts into one line of text, with the two enum helpers supplying
 * readable names for the modes.
 */
#include "data/settings/GameContext.h"

#include "platform/base/Format.h"

namespace Pelkan::Model {

// Returns string literals, so the caller never frees the result. A value outside the enumerators
// falls through to "Unknown".
const char* RenderModeName(RenderMode mode) {
	switch (mode) {
	case RenderMode::ScreenSpaceOverlay:
		return "ScreenSpaceOverlay";
	case RenderMode::ScreenSpaceCamera:
		return "ScreenSpaceCamera";
	case RenderMode::WorldSpace:
		return "WorldSpace";
	}
	return "Unknown";
}

const char* AspectModeName(AspectMode mode) {
	switch (mode) {
	case AspectMode::None:
		return "None";
	case AspectMode::WidthControlsHeight:
		return "WidthControlsHeight";
	case AspectMode::HeightControlsWidth:
		return "HeightControlsWidth";
	case AspectMode::FitInParent:
		return "FitInParent";
	case AspectMode::EnvelopeParent:
		return "EnvelopeParent";
	}
	return "Unknown";
}

std::string GameContext::ToString() const {
	namespace Format = Engine::Format;
	// Stays empty without a notch, so placeholder {8} then adds nothing after the flag in {7}.
	std::string notch = isNotchScreen ? Format::Fill("(Top:{0},Bottom:{1})", topNotchHeight, bottomNotchHeight) : "";
	// Placeholders are numbered by argument position, 0 to 14, so a value inserted in the middle
	// shifts the numbers after it.
	return Format::Fill(
	    "RenderMode:{0},ReferenceResolution:({1},{2}),Screen Size:({3},{4}),Game Area Size:({5},{6}),"
	    "Notch Sceen:{7}{8},Scale:({9},{10}),Aspect Mode:{11},Aspect Ratio:{12},DPI:{13},App Version:{14}",
	    RenderModeName(renderMode), referenceResolutionX, referenceResolutionY, screenWidth, screenHeight,
	    gameAreaWidth, gameAreaHeight, isNotchScreen, notch, xScale, yScale, AspectModeName(aspectMode), aspectRatio,
	    dpi, appVersion);
}

} // namespace Pelkan::Model
