/*
 * Reads and writes whole files as text or bytes, with optional encryption through SecurityHelper.
 * Reading a missing file gives nullopt, while a failed open, read or write throws
 * std::system_error. Save and SaveBinary both end in WriteAtomic, which swaps the target only
 * after the new data is flushed. PathInFolder stands apart and turns a bare file name into a path
 * inside a folder.
 */
#include "data/FileHelper.h"

#include "core/Log.h"
#include "data/SecurityHelper.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <unistd.h>

namespace Pelkan::Tools {

namespace {

std::string Name(const std::filesystem::path& fname) {
	return fname.string();
}

bool Exists(const std::filesystem::path& fname) {
	std::error_code error;
	// The error_code overload does not throw: a failed query counts as missing, and so does a
	// directory.
	bool isThere = std::filesystem::is_regular_file(fname, error);
	if (!isThere) {
		Log::Info(FileHelper::LOG_TAG, "文件[" + Name(fname) + "]不存在");
	}
	return isThere;
}

Engine::Bytes ReadAll(const std::filesystem::path& fname) {
	std::ifstream in(fname, std::ios::binary);
	if (!in) {
		throw std::system_error(errno, std::generic_category(), "cannot open " + Name(fname));
	}
	// The extra parentheses keep this from being parsed as a function declaration.
	Engine::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	if (in.bad()) {
		throw std::system_error(errno, std::generic_category(), "cannot read " + Name(fname));
	}
	return bytes;
}

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
	throw std::system_error(errno, std::generic_category(), what + " " + Name(path));
}

// Temporary file in the same folder, written and flushed to disk, then renamed over the target:
// readers see the old file or the new one, never a part.
void WriteAtomic(const std::filesystem::path& fname, const std::uint8_t* data, std::size_t size) {
	std::filesystem::path folder = fname.parent_path().empty() ? std::filesystem::path(".") : fname.parent_path();
	thread_local std::mt19937_64 random{std::random_device{}()};
	// The same folder means the same file system, which rename requires; the random suffix makes
	// it unlikely that two writers share a temporary file.
	std::filesystem::path temp =
	    folder / ("." + fname.filename().string() + ".tmp" + std::to_string(random() % 1000000));
	int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0) {
		Fail("cannot create", temp);
	}
	std::size_t done = 0;
	// write may take fewer bytes than asked or be interrupted by a signal, so it is repeated from
	// where it stopped.
	while (done < size) {
		ssize_t n = ::write(fd, data + done, size - done);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			// close and unlink may overwrite errno, which Fail reads for the exception.
			int saved = errno;
			::close(fd);
			::unlink(temp.c_str());
			errno = saved;
			Fail("cannot write", temp);
		}
		done += static_cast<std::size_t>(n);
	}
	// Flushed before the rename; otherwise a crash could leave the target's name on incomplete
	// data.
	if (::fsync(fd) != 0) {
		int saved = errno;
		::close(fd);
		::unlink(temp.c_str());
		errno = saved;
		Fail("cannot flush", temp);
	}
	::close(fd);
	if (::rename(temp.c_str(), fname.c_str()) != 0) {
		int saved = errno;
		::unlink(temp.c_str());
		errno = saved;
		Fail("cannot replace", fname);
	}
	// The rename itself must reach the disk too.
	int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	// Best effort: the target is already replaced, so a folder that cannot be opened is not
	// reported.
	if (dir >= 0) {
		::fsync(dir);
		::close(dir);
	}
}

} // namespace

std::optional<std::string> FileHelper::Read(const std::filesystem::path& fname, bool isEncrypt) {
	if (!Exists(fname)) {
		return std::nullopt;
	}
	Engine::Bytes bytes = ReadAll(fname);
	std::string text(bytes.begin(), bytes.end());
	// A UTF-8 byte order mark is dropped before decryption, so it reaches neither DesDecrypt nor
	// the caller.
	if (text.starts_with("\xEF\xBB\xBF")) {
		text.erase(0, 3);
	}
	if (isEncrypt && !text.empty()) {
		return SecurityHelper::DesDecrypt(text);
	}
	return text;
}

std::optional<Engine::Bytes> FileHelper::ReadBinary2(const std::filesystem::path& fname, bool isEncrypt) {
	if (!Exists(fname)) {
		return std::nullopt;
	}
	Engine::Bytes bytes = ReadAll(fname);
	return isEncrypt ? SecurityHelper::DesDecrypt(bytes) : bytes;
}

std::optional<std::string> FileHelper::ReadBinary(const std::filesystem::path& fname, bool isEncrypt) {
	std::optional<Engine::Bytes> bytes = ReadBinary2(fname, isEncrypt);
	if (!bytes) {
		return std::nullopt;
	}
	return std::string(bytes->begin(), bytes->end());
}

void FileHelper::Save(const std::filesystem::path& fname, std::string_view content, bool isEncrypt) {
	// Empty content writes nothing, so an existing file keeps its old content instead of being
	// cleared.
	if (content.empty()) {
		Log::Info(LOG_TAG, "文件[" + Name(fname) + "]内容为空");
		return;
	}
	std::string text = isEncrypt ? SecurityHelper::DesEncrypt(content) : std::string(content);
	WriteAtomic(fname, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void FileHelper::SaveBinary(const std::filesystem::path& fname, std::string_view content, bool isEncrypt) {
	if (content.empty()) {
		Log::Info(LOG_TAG, "文件[" + Name(fname) + "]内容为空");
		return;
	}
	Engine::Bytes bytes(content.begin(), content.end());
	if (isEncrypt) {
		bytes = SecurityHelper::DesEncrypt(bytes);
	}
	WriteAtomic(fname, bytes.data(), bytes.size());
}

std::optional<std::filesystem::path> FileHelper::PathInFolder(const std::filesystem::path& folder,
                                                              std::string_view name) {
	std::filesystem::path relative(name);
	// Bad names are refused, not repaired: "a.json" passes, while "../a.json", "b\a.json" and ".."
	// give nullopt.
	bool isPlain = !name.empty() && name.find('\0') == std::string_view::npos &&
	               name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
	               name != "." && name != "..";
	if (!isPlain || relative.is_absolute()) {
		Log::Error(LOG_TAG,
		           "File name [" + std::string(name) + "] would leave the folder " + folder.string() + "; ignored");
		return std::nullopt;
	}
	// An absolute right-hand side would replace the folder altogether, which is why it is ruled
	// out above.
	return folder / relative;
}

} // namespace Pelkan::Tools
