#include "play/guide/GuidUI.h"

namespace Gridwell {

void GuidUI::Set(bool show, const std::string& tip, std::function<void()> action) {
	if (show) {
		shown = tip;
		click = std::move(action);
	} else if (shown == tip) {
		shown.clear();
		click = nullptr;
	}
}

void GuidUI::ShowExtraWordTip(bool show, std::function<void()> action) {
	Set(show, "ExtraWord", std::move(action));
}

void GuidUI::ShowWatchAdTip(bool show, std::function<void()> action) {
	Set(show, "WatchAd", std::move(action));
}

void GuidUI::ShowRemoveAdTip(bool show, std::function<void()> action) {
	Set(show, "RemoveAd", std::move(action));
}

void GuidUI::ClearAllTip() {
	shown.clear();
	click = nullptr;
}

void GuidUI::Click() {
	// Taken first: the click usually clears the tips.
	auto action = click;
	if (action)
		action();
}

} // namespace Gridwell
