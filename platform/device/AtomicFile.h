#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Writes the whole file or nothing: the bytes go to a temporary file in the same folder, are
// flushed to disk, and the temporary replaces the old file by rename, so a crash or a full disk
// never leaves half a file. Missing parent folders are created. On failure: false, one console
// error line, and the old file untouched.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// The whole file, or none when it is missing or unreadable (unreadable also logs an error).
std::optional<std::string> ReadFile(const std::filesystem::path& path);

} // namespace Engine
