/*
 * Turns outside text into file names and paths by checking characters alone, without touching the
 * disk. SafeJoin refuses a bad name, while SanitizeFileName repairs one.
 */
#include "platform/device/SafePath.h"

namespace Engine {

namespace {

// Empty parts fail too, which rules out "a//b" and a trailing slash.
bool IsPlainPart(std::string_view part) {
	return !part.empty() && part != "." && part != ".." && part.find('\\') == std::string_view::npos;
}

} // namespace

std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder, std::string_view name,
                                              bool allowSubfolders) {
	if (name.empty() || name.find('\0') != std::string_view::npos || name.front() == '/') {
		return std::nullopt;
	}
	std::filesystem::path result = folder;
	size_t start = 0;
	// With subfolders allowed, "a/b.txt" appends "a", then "b.txt"; without them it is refused at
	// the slash.
	while (true) {
		const size_t slash = name.find('/', start);
		const std::string_view part = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
		if (!IsPlainPart(part)) {
			return std::nullopt;
		}
		result /= std::string(part);
		if (slash == std::string_view::npos) {
			return result;
		}
		if (!allowSubfolders) {
			return std::nullopt;
		}
		start = slash + 1;
	}
}

std::string SanitizeFileName(std::string_view text) {
	constexpr size_t MAX_BYTES = 255;
	std::string name;
	name.reserve(text.size());
	for (char c : text) {
		const unsigned char byte = static_cast<unsigned char>(c);
		const bool refused = byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
		                     c == '"' || c == '<' || c == '>' || c == '|';
		name.push_back(refused ? '_' : c);
	}
	if (name.size() > MAX_BYTES) {
		// name[cut] is the first byte dropped. If a three-byte character starts at 254, cut moves
		// from 255 to 254 and the whole character goes.
		size_t cut = MAX_BYTES;
		// Step back over UTF-8 continuation bytes so no character is split.
		while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
			--cut;
		}
		name.resize(cut);
	}
	// Also true for an empty name.
	if (name.find_first_not_of('.') == std::string::npos) {
		return "_";
	}
	return name;
}

} // namespace Engine
