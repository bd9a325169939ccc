#include "platform/device/AtomicFile.h"

#include "platform/base/Console.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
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

// The temporaries of in-order writes: "." + the file's name + ".pending-" + 16 hex digits of their number.
constexpr std::string_view PENDING_MARK = ".pending-";
constexpr size_t NUMBER_DIGITS = 16;

struct PendingWrite {
	std::filesystem::path temp;
	std::filesystem::path path;
	std::function<void(bool)> done;
};

struct WriteQueue {
	// Held from numbering a write to queueing it, so the queue's order is the numbers' order.
	std::mutex order;
	std::mutex mutex;
	std::condition_variable idle;
	std::deque<PendingWrite> writes;
	// This process's temporaries not yet renamed or removed, queued or in hand.
	std::vector<std::filesystem::path> own;
	bool draining = false;
	std::thread::id drainer;
	uint64_t nextNumber = 0;
};

// Never destroyed: a worker may still be finishing its last write while the process exits.
WriteQueue& Queue() {
	static WriteQueue* queue = new WriteQueue;
	return *queue;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
	return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

std::string PendingPrefix(const std::filesystem::path& path) {
	return "." + path.filename().string() + std::string(PENDING_MARK);
}

std::filesystem::path PendingName(const std::filesystem::path& path, uint64_t number) {
	char digits[NUMBER_DIGITS + 1];
	std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(number));
	return FolderOf(path) / (PendingPrefix(path) + digits);
}

void SyncFolder(const std::filesystem::path& folder) {
	const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (folderFd >= 0) {
		::fsync(folderFd);
		::close(folderFd);
	}
}

// Flushes a written temporary and renames it over its file. On failure the temporary is left as it is.
bool Commit(const PendingWrite& write) {
	const int fd = ::open(write.temp.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0 || ::fsync(fd) != 0) {
		const int error = errno;
		if (fd >= 0) {
			::close(fd);
		}
		return Fail(write.path, "flushing", error);
	}
	::close(fd);
	if (::rename(write.temp.c_str(), write.path.c_str()) != 0) {
		return Fail(write.path, "replacing the file", errno);
	}
	SyncFolder(FolderOf(write.path));
	return true;
}

void Drain() {
	WriteQueue& queue = Queue();
	{
		std::lock_guard lock(queue.mutex);
		queue.drainer = std::this_thread::get_id();
	}
	std::filesystem::path done;
	for (;;) {
		PendingWrite write;
		bool isSuperseded = false;
		{
			std::lock_guard lock(queue.mutex);
			std::erase(queue.own, done);
			if (queue.writes.empty()) {
				queue.drainer = {};
				queue.draining = false;
				queue.idle.notify_all();
				return;
			}
			write = std::move(queue.writes.front());
			queue.writes.pop_front();
			isSuperseded = std::any_of(queue.writes.begin(), queue.writes.end(),
			                           [&](const PendingWrite& later) { return later.path == write.path; });
		}
		bool replaced = true;
		if (isSuperseded) {
			::unlink(write.temp.c_str());
		} else if (!(replaced = Commit(write))) {
			::unlink(write.temp.c_str());
		}
		done = write.temp;
		if (write.done) {
			try {
				write.done(replaced);
			} catch (...) {
				Console::Error("WriteFileAtomicInOrder: the callback of " + write.path.string() + " failed");
			}
		}
	}
}

// Creates the numbered temporary and writes the bytes; call with the queue's order lock held.
std::optional<std::filesystem::path> WriteTemporary(const std::filesystem::path& path, std::string_view bytes) {
	WriteQueue& queue = Queue();
	std::error_code folderError;
	std::filesystem::create_directories(FolderOf(path), folderError);
	if (folderError) {
		Fail(path, "creating the folder", folderError.value());
		return std::nullopt;
	}
	if (queue.nextNumber == 0) {
		// Counted on from the clock, so a run's numbers follow those of the runs before it.
		timespec now{};
		::clock_gettime(CLOCK_REALTIME, &now);
		queue.nextNumber = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
	}
	int fd = -1;
	std::filesystem::path temp;
	for (int tries = 0; tries < 100 && fd < 0; ++tries) {
		temp = PendingName(path, queue.nextNumber++);
		fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
		if (fd < 0 && errno != EEXIST) {
			break;
		}
	}
	if (fd < 0) {
		Fail(path, "creating a temporary file", errno);
		return std::nullopt;
	}
	const bool written = WriteAll(fd, bytes);
	const int error = errno;
	if (::close(fd) != 0 || !written) {
		::unlink(temp.c_str());
		Fail(path, "writing", written ? errno : error);
		return std::nullopt;
	}
	return temp;
}

} // namespace

bool WriteFileAtomicInOrder(const std::filesystem::path& path, std::string_view bytes,
                            std::function<void(bool replaced)> done) {
	WriteQueue& queue = Queue();
	std::lock_guard order(queue.order);
	std::optional<std::filesystem::path> temp = WriteTemporary(path, bytes);
	if (!temp) {
		return false;
	}
	bool startWorker = false;
	{
		std::lock_guard lock(queue.mutex);
		queue.own.push_back(*temp);
		queue.writes.push_back({std::move(*temp), path, std::move(done)});
		startWorker = !queue.draining;
		queue.draining = true;
	}
	if (startWorker) {
		// A thread of its own for each run of writes: it ends when the queue is empty.
		std::thread(Drain).detach();
	}
	return true;
}

void FinishWritesInOrder() {
	WriteQueue& queue = Queue();
	std::unique_lock lock(queue.mutex);
	if (queue.drainer == std::this_thread::get_id()) {
		// A write's callback cannot wait for the writes it is part of.
		return;
	}
	queue.idle.wait(lock, [&] { return !queue.draining && queue.writes.empty(); });
}

UnfinishedWrites TakeUpUnfinishedWrites(const std::filesystem::path& path,
                                        const std::function<bool(std::string_view bytes)>& isWhole) {
	namespace fs = std::filesystem;
	WriteQueue& queue = Queue();
	UnfinishedWrites found;
	const std::string prefix = PendingPrefix(path);
	std::vector<fs::path> pending;
	std::error_code error;
	{
		// This process's own writes are the worker's to finish; waiting for them here could wait on a
		// lock the caller holds.
		std::lock_guard lock(queue.mutex);
		for (fs::directory_iterator entries(FolderOf(path), error); !error && entries != fs::directory_iterator();
		     entries.increment(error)) {
			const std::string name = entries->path().filename().string();
			if (name.size() == prefix.size() + NUMBER_DIGITS && name.starts_with(prefix) &&
			    std::find(queue.own.begin(), queue.own.end(), entries->path()) == queue.own.end()) {
				pending.push_back(entries->path());
			}
		}
	}
	// Fixed-width numbers: the names sort as the writes were made; newest first.
	std::sort(pending.begin(), pending.end(), std::greater<>());
	for (const fs::path& temp : pending) {
		const std::optional<std::string> bytes = ReadFile(temp);
		const bool whole = bytes && isWhole(*bytes);
		std::error_code fileError;
		if (whole && !found.takenUp && Commit({temp, path, {}})) {
			found.takenUp = temp;
			continue;
		}
		if (whole && found.takenUp) {
			fs::remove(temp, fileError);
			++found.dropped;
			continue;
		}
		// Cut short, or whole but not renamed into place: kept, and out of the way of later writes.
		if (std::optional<fs::path> aside = FreeName(path, whole ? ".unfinished" : ".torn")) {
			fs::rename(temp, *aside, fileError);
			if (!fileError) {
				found.keptAside.push_back(*aside);
			}
		}
	}
	return found;
}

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
