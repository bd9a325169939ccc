#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Writes the whole file or nothing: the bytes go to a temporary file in the same folder, are
// flushed to disk, and the temporary replaces the old file by rename, so a crash or a full disk
// never leaves half a file. Missing parent folders are created. On failure: false, one console
// error line, and the old file untouched.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// The same guarantee without the caller waiting for the disk. The bytes go at once to a new temporary
// file beside path, numbered in call order, so a process killed from the return on leaves them whole
// on disk; one worker then flushes each temporary and renames it over its file, in call order (a
// temporary whose file has a later write waiting is dropped for that one). done, when set, runs on the
// worker with whether the file was replaced (a dropped write counts as replaced). On failure to write
// the temporary: false, one console error line, the old file untouched and done not called.
// Any thread; the writes of all threads form one order.
bool WriteFileAtomicInOrder(const std::filesystem::path& path, std::string_view bytes,
                            std::function<void(bool replaced)> done = {});
// Waits until every in-order write asked for so far has replaced its file or failed (at once from a
// write's callback). Call before the process ends, or the last writes stay temporaries for
// TakeUpUnfinishedWrites.
void FinishWritesInOrder();

// What TakeUpUnfinishedWrites did with the temporaries a killed run left.
struct UnfinishedWrites {
	// The temporary that replaced the file, if one did.
	std::optional<std::filesystem::path> takenUp;
	// Temporaries the check refused (cut short by the kill), or whole ones that could not be renamed into
	// place, each kept under a new name of its own.
	std::vector<std::filesystem::path> keptAside;
	// Whole temporaries older than the one taken up, removed.
	int dropped = 0;
};
// Ends the in-order writes of path that a run killed before their rename left behind (this process's
// own are left to its worker): the newest temporary that isWhole accepts replaces the file (every one
// left is newer than the file); those it refuses are kept as path + ".torn" (".torn.2" and so on), a
// whole one that cannot be renamed as path + ".unfinished"; older whole ones are removed. Nothing is
// left pending.
UnfinishedWrites TakeUpUnfinishedWrites(const std::filesystem::path& path,
                                        const std::function<bool(std::string_view bytes)>& isWhole);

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
