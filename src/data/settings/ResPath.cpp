/*
 * Builds the run-time paths and the numbered clip id lists. The data folder paths go through Root,
 * which prepares the working folders before handing back the base path, while the packed files
 * path bypasses it.
 */
#include "data/settings/ResPath.h"

#include "core/framework/Log.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"

#include <cstdlib>
#include <filesystem>

namespace Gridwell {

namespace {

std::vector<std::string> Numbered(const std::string& prefix) {
	std::vector<std::string> ids;
	for (int i = 1; i <= 10; ++i) {
		// Pads to two digits: 9 gives "letter_select_09" and 10 gives "letter_select_10".
		ids.push_back(prefix + (i < 10 ? "0" : "") + std::to_string(i));
	}
	return ids;
}

} // namespace

const std::vector<std::string> ResPath::SelectLetterAudio = Numbered("letter_select_");
const std::vector<std::string> ResPath::DeselectLetterAudio = Numbered("letter_deselect_");

std::string ResPath::Root() {
	std::string root = std::filesystem::path(Engine::Device::PersistentDataPath()).string();
	// Once per data folder (tests switch folders): the working folders, in this order.
	static std::string preparedRoot;
	// Only the latest folder is remembered, so switching away and back prepares it again. A folder
	// that fails is logged and not retried on the next call.
	if (root != preparedRoot) {
		preparedRoot = root;
		for (const std::string& folder : {root + "/", root + "/Images/", root + "/levels/"}) {
			// With an error code the call reports failure without throwing, so the remaining
			// folders are still tried. Existing folders are no error.
			std::error_code error;
			std::filesystem::create_directories(folder, error);
			if (error) {
				Pelkan::Log::Error(_LogTag, "cannot create " + folder + ": " + error.message());
			}
		}
	}
	return root;
}

std::string ResPath::ResourcesRootDir() {
	return Root() + "/";
}

std::string ResPath::AppConfigFileFullName() {
	return Root() + "/conf";
}

std::string ResPath::DownLoadLevelDataPath() {
	return Root() + "/levels/";
}

std::string ResPath::DownloadImagePath() {
	return Root() + "/Images/";
}

std::string ResPath::StreamingAssetsPath() {
	// The desktop build ships its packed files in the resources folder, wherever the game found it.
	const char* resources = std::getenv("QUILLMOOR_RESOURCES");
	// A variable that is set but empty counts as unset.
	return (resources != nullptr && *resources ? std::string(resources) : Engine::Resources::Root().string()) + "/";
}

} // namespace Gridwell
