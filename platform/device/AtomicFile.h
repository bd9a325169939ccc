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

// Appends one record as a line (a newline is added): the whole line or nothing. A write that fails
// midway (a full disk) is cut back off, so the next record never glues onto half a line; a file that
// already ends in a cut line gets a newline first. On failure: false and one console error line.
bool AppendLine(const std::filesystem::path& path, std::string_view line);

// The whole file, or none when it is missing or unreadable (unreadable also logs an error).
std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Keeps the bytes of a file that is about to be replaced under the first free name of path +
// suffix, path + suffix + ".2", ".3" and so on, so an earlier kept file is never overwritten.
// The kept path, or none (with a console error) when the file could not be kept.
std::optional<std::filesystem::path> KeepFile(const std::filesystem::path& path, std::string_view suffix);
// The same for bytes that live elsewhere (a preference value): written under the first free name.
std::optional<std::filesystem::path> KeepBytes(const std::filesystem::path& path, std::string_view suffix,
                                               std::string_view bytes);

// Removes the temporary files of WriteFileAtomic in folder and below that runs before this one
// left when they were killed mid-write (files written since this process started stay). The
// number removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

} // namespace Engine
