#pragma once

#include "core/framework/SingletonComponent.h"

#include <functional>
#include <string>

namespace Gridwell {

// The in-game tip bubbles as the game view uses them: the bonus-word, watch-ad and remove-ads tips and
// hiding them all. For now it keeps which tip is up and the click given with it; the bubbles themselves
// come with the tutorials. Main thread only.
class GuidUI : public Pelkan::SingletonComponent<GuidUI> {
public:
	void ShowExtraWordTip(bool show, std::function<void()> click);
	void ShowWatchAdTip(bool show, std::function<void()> click);
	void ShowRemoveAdTip(bool show, std::function<void()> click);
	void ClearAllTip();

	// The tip up ("ExtraWord", "WatchAd", "RemoveAd"; empty for none) and its click.
	const std::string& Shown() const { return shown; }
	void Click();

private:
	void Set(bool show, const std::string& tip, std::function<void()> click);

	std::string shown;
	std::function<void()> click;
};

} // namespace Gridwell
