#pragma once

namespace Pelkan::Model {

// Where a cached object came from, which decides how it is released: an asset shipped with the game
// is unloaded, an object made from a file at run time is destroyed.
enum class ResourceType { Asset = 0, File = 1 };

inline const char* ToString(ResourceType type) {
	return type == ResourceType::Asset ? "Asset" : "File";
}

} // namespace Pelkan::Model
