/*
 * Adds, when the button starts, a click action that shows the chapter map, or does nothing without
 * a popup manager.
 */
#include "modes/maps/MapButon.h"

#include "core/pages/PopupManager.h"

namespace Gridwell {

namespace {

const std::function<void()>& OpenMap() {
	static const std::function<void()> open = [] {
		if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance())
			popups->Show("LevelMapPage");
	};
	return open;
}

} // namespace

void MapButon::Start() {
	KvButton::Start();
	AddListener(OpenMap());
}

} // namespace Gridwell
