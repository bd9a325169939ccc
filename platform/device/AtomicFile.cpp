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
			bytes.resize(std::max<size_t>(bytes.size() * 2, 4096));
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

} // namespace Engine
