#pragma once

#include <string>
#include <vector>

namespace Gridwell {

// The start-up check of the composition: every cross-layer slot (the hooks headers of the layers, the
// controller's hooks, the services the lower layers reach through their interfaces and the registries
// the UI controller owns) must be filled before the start-up driver runs. Main thread only.
class HookCheck {
public:
	// The names of the slots still empty, by layer from the bottom.
	static std::vector<std::string> EmptySlots();
	// Logs one error line naming every empty slot; nothing when all are filled. False when any was empty.
	static bool Report();

	static constexpr const char* _LogTag = "GameScene";
};

} // namespace Gridwell
