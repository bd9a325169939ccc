#pragma once

namespace Gridwell {

// A theme listener: restyles itself from the active theme when told.
class IThemeBehaviour {
public:
	virtual ~IThemeBehaviour() = default;

	// The active theme changed; apply this listener's element, animated or not.
	virtual void NotifyThemeChanged(bool playAnim) = 0;
	// Registered after a theme was already set: apply it at once, without animation.
	virtual void ThemeChangedBeforeRegister() = 0;
};

} // namespace Gridwell
