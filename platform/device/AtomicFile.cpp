#include "platform/device/AtomicFile.h"

#include "platform/base/Console.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {

// Taken before main: temporary files older than this belong to earlier runs.
const std::filesystem::file_time_type processStart = std::filesystem::file_time_type::clock::now();

constexpr std::string_view TEMP_MARK = ".tmp-";

std::optional<std::filesystem::path> FreeName(const std::filesystem::path& path, std::string_view suffix) {
	for (int number = 1; number < 10000; ++number) {
		std::filesystem::path candidate = path;
		candidate += std::string(suffix) + (number == 1 ? "" : "." + std::to_string(number));
		std::error_code error;
		if (!std::filesystem::exists(candidate, error) && !error) {
			return candidate;
		}
	}
	return std::nullopt;
}

bool Fail(const std::filesystem::path& path, const char* step, int error) {
	Console::Error("WriteFileAtomic: " + std::string(step) + " failed for " + path.string() + ": " +
	               std::strerror(error) + "; the previous file is kept");
	return false;
}

bool WriteAll(int fd, std::string_view bytes) {
	while (!bytes.empty()) {
		const ssize_t written = ::write(fd, bytes.data(), bytes.size());
		if (written < 0) {
			if (errno == EINTR) {
				continue;
			}
			return false;
		}
		bytes.remove_prefix(static_cast<size_t>(written));
	}
	return true;
}

} // namespace

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
	const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
	std::error_code folderError;
	std::filesystem::create_directories(folder, folderError);
	if (folderError) {
		return Fail(path, "creating the folder", folderError.value());
	}

	std::string temp = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
	const int fd = ::mkstemp(temp.data());
	if (fd < 0) {
		return Fail(path, "creating a temporary file", errno);
	}
	if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
		const int error = errno;
		::close(fd);
		::unlink(temp.c_str());
		return Fail(path, "writing", error);
	}
	if (::close(fd) != 0) {
		const int error = errno;
		::unlink(temp.c_str());
		return Fail(path, "closing", error);
	}
	if (::rename(temp.c_str(), path.c_str()) != 0) {
		const int error = errno;
		::unlink(temp.c_str());
		return Fail(path, "replacing the file", error);
	}
	// Make the rename itself durable; a failure here does not undo a completed write.
	const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
	if (folderFd >= 0) {
		::fsync(folderFd);
		::close(folderFd);
	}
	return true;
}

bool AppendLine(const std::filesystem::path& path, std::string_view line) {
	const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
	if (fd < 0) {
		Console::Error("Cannot append to " + path.string() + ": " + std::strerror(errno));
		return false;
	}
	struct stat info {};
	const off_t before = ::fstat(fd, &info) == 0 ? info.st_size : -1;
	std::string record;
	record.reserve(line.size() + 2);
	char last = '\n';
	if (before > 0 && ::pread(fd, &last, 1, before - 1) == 1 && last != '\n') {
		record += '\n';
	}
	record.append(line);
	record += '\n';
	size_t written = 0;
	int error = 0;
	while (written < record.size()) {
		const ssize_t wrote = ::write(fd, record.data() + written, record.size() - written);
		if (wrote < 0 && errno == EINTR) {
			continue;
		}
		if (wrote <= 0) {
			error = wrote < 0 ? errno : ENOSPC;
			break;
		}
		written += static_cast<size_t>(wrote);
	}
	if (error != 0 && written > 0 && before >= 0 && ::ftruncate(fd, before) != 0) {
		Console::Error("Cannot cut the partial line off " + path.string() + ": " + std::strerror(errno));
	}
	::close(fd);
	if (error != 0) {
		Console::Error("Cannot append to " + path.string() + ": " + std::strerror(error));
		return false;
	}
	return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
	const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		std::error_code error;
		if (std::filesystem::exists(path, error)) {
			Console::Error("ReadFile: cannot open " + path.string());
		}
		return std::nullopt;
	}
	// One read of the size the file has, then more only if it grew meanwhile.
	std::string bytes;
	struct stat info {};
	if (::fstat(fd, &info) == 0 && info.st_size > 0) {
		bytes.resize(static_cast<size_t>(info.st_size));
	}
	size_t filled = 0;
	for (;;) {
		if (filled == bytes.size()) {
			// Full at the size it had: a small read tells the end from growth without doubling
			// (and zero-filling) every file just to see nothing more comes.
			char probe[512];
			ssize_t more = ::read(fd, probe, sizeof probe);
			while (more < 0 && errno == EINTR) {
				more = ::read(fd, probe, sizeof probe);
			}
			if (more == 0) {
				break;
			}
			if (more < 0) {
				::close(fd);
				Console::Error("ReadFile: reading " + path.string() + " failed");
				return std::nullopt;
			}
			bytes.resize(std::max<size_t>(bytes.size() * 2, 4096));
			std::copy(probe, probe + more, bytes.begin() + static_cast<std::ptrdiff_t>(filled));
			filled += static_cast<size_t>(more);
			continue;
		}
		const ssize_t count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
		if (count < 0 && errno == EINTR) {
			continue;
		}
		if (count < 0) {
			::close(fd);
			Console::Error("ReadFile: reading " + path.string() + " failed");
			return std::nullopt;
		}
		if (count == 0) {
			break;
		}
		filled += static_cast<size_t>(count);
	}
	::close(fd);
	bytes.resize(filled);
	return bytes;
}

std::optional<std::filesystem::path> KeepFile(const std::filesystem::path& path, std::string_view suffix) {
	const std::optional<std::filesystem::path> kept = FreeName(path, suffix);
	if (!kept) {
		Console::Error("KeepFile: no free name to keep " + path.string());
		return std::nullopt;
	}
	// A copy rather than a second link: whatever later writes the file in place leaves it alone.
	std::error_code error;
	std::filesystem::copy_file(path, *kept, std::filesystem::copy_options::none, error);
	if (error) {
		Console::Error("KeepFile: cannot keep " + path.string() + " as " + kept->string() + ": " + error.message());
		return std::nullopt;
	}
	return kept;
}

std::optional<std::filesystem::path> KeepBytes(const std::filesystem::path& path, std::string_view suffix,
                                               std::string_view bytes) {
	const std::optional<std::filesystem::path> kept = FreeName(path, suffix);
	if (!kept || !WriteFileAtomic(*kept, bytes)) {
		Console::Error("KeepBytes: cannot keep the bytes meant for " + path.string());
		return std::nullopt;
	}
	return kept;
}

int RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
	namespace fs = std::filesystem;
	int removed = 0;
	std::error_code error;
	fs::recursive_directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
	for (; !error && entries != fs::recursive_directory_iterator(); entries.increment(error)) {
		const std::string name = entries->path().filename().string();
		// WriteFileAtomic names them "." + the file's name + ".tmp-" + six characters.
		const std::size_t mark = name.rfind(TEMP_MARK);
		if (name.empty() || name.front() != '.' || mark == std::string::npos ||
		    name.size() != mark + TEMP_MARK.size() + 6) {
			continue;
		}
		std::error_code fileError;
		if (!entries->is_regular_file(fileError) || entries->last_write_time(fileError) >= processStart || fileError) {
			continue;
		}
		if (fs::remove(entries->path(), fileError)) {
			++removed;
		}
	}
	return removed;
}

} // namespace Engine
