#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Builds folder/name for a name that came from outside (the network, a file) so that the result
// stays inside folder: names with "..", ".", an absolute path, a NUL or a backslash are refused,
// and so is '/' unless allowSubfolders is set (then each part must be a plain name).
std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder, std::string_view name,
                                              bool allowSubfolders = false);

// A plain file name made from any text: separators, control characters and characters that
// file systems refuse become '_', a name of only dots becomes '_', and the length is kept
// within 255 bytes (cut on a UTF-8 boundary). Never empty.
std::string SanitizeFileName(std::string_view text);

} // namespace Engine
