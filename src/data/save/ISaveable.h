#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace Pelkan {

// A component whose state lives in the save document. It registers with SaveManager when it
// starts; at every save its record is asked for anew, so the store keeps no copy.
class ISaveable {
public:
	virtual ~ISaveable() = default;

	// The key of this component's record in the save document.
	virtual std::string SaveId() const = 0;
	// The current record: a JSON object with members in the order they should be written, or
	// null when there is nothing to save.
	virtual nlohmann::ordered_json GetSaveData() = 0;
};

} // namespace Pelkan
