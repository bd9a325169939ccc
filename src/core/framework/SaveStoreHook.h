#pragma once

#include "data/save/ISaveable.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string_view>

namespace Pelkan {

// The save store belongs to the data layer, above core, so core's save participants reach it through
// these two calls; the layer that owns the store sets them before start-up (SaveManager's Register and
// LoadSave). While unset, a participant loads no record and is not saved, and says so in the log.
struct SaveStoreHook {
	static inline std::function<void(ISaveable*)> Register;
	// The record loaded at start-up under that id, or null.
	static inline std::function<nlohmann::ordered_json(std::string_view saveId)> LoadSave;
};

} // namespace Pelkan
