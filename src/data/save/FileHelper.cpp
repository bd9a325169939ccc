/*
 * Reads and writes whole files, enciphered on request, and builds paths that stay inside a folder.
 * A missing file is an empty optional for the caller, while failures to open, read or write throw.
 * Saves encipher first and then replace the file in one atomic step; empty content is logged and
 * leaves the old file as it is. Text and binary calls use different cipher overloads, so read a
 * file with the same kind of call and the same flag that wrote it.
 */
#include "data/save/FileHelper.h"

#include "core/framework/Log.h"
#include "data/save/SecurityHelper.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/SafePath.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace Pelkan::Tools {

namespace {

std::string Name(const std::filesystem::path& fname) {
	return fname.string();
}

// The bytes a binary save writes, enciphered when asked; none for empty content, which is not written.
std::optional<Engine::Bytes> BinaryToWrite(const std::filesystem::path& fname, std::string_view content,
                                           bool isEncrypt) {
	if (content.empty()) {
		Log::Info(FileHelper::LOG_TAG, "文件[" + Name(fname) + "]内容为空");
		return std::nullopt;
	}
	Engine::Bytes bytes(content.begin(), content.end());
	return isEncrypt ? SecurityHelper::DesEncrypt(bytes) : bytes;
}

bool Exists(const std::filesystem::path& fname) {
	std::error_code error;
	// The error_code form does not throw; a folder, or a path that cannot be examined, is treated
	// as missing.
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
	// The extra parentheses keep the compiler from reading this as a function declaration.
	Engine::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// Reaching the end does not set bad(), so only a real read error throws and an empty file
	// gives no bytes.
	if (in.bad()) {
		throw std::system_error(errno, std::generic_category(), "cannot read " + Name(fname));
	}
	return bytes;
}

void WriteAtomic(const std::filesystem::path& fname, const std::uint8_t* data, std::size_t size) {
	// The old file stays whole when this fails.
	if (!Engine::WriteFileAtomic(fname, std::string_view(reinterpret_cast<const char*>(data), size))) {
		throw std::runtime_error("cannot write the file " + Name(fname));
	}
}

} // namespace

std::optional<std::string> FileHelper::Read(const std::filesystem::path& fname, bool isEncrypt) {
	if (!Exists(fname)) {
		return std::nullopt;
	}
	Engine::Bytes bytes = ReadAll(fname);
	std::string text(bytes.begin(), bytes.end());
	// A UTF-8 byte order mark is removed before deciphering, as it is not part of the content. An
	// empty file skips the cipher and gives an empty text.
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
	// Unlike the text reader, this keeps a leading byte order mark and hands even an empty file to
	// the cipher when the flag is set.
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
	if (content.empty()) {
		Log::Info(LOG_TAG, "文件[" + Name(fname) + "]内容为空");
		return;
	}
	std::string text = isEncrypt ? SecurityHelper::DesEncrypt(content) : std::string(content);
	WriteAtomic(fname, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void FileHelper::SaveBinary(const std::filesystem::path& fname, std::string_view content, bool isEncrypt) {
	if (std::optional<Engine::Bytes> bytes = BinaryToWrite(fname, content, isEncrypt))
		WriteAtomic(fname, bytes->data(), bytes->size());
}

void FileHelper::SaveBinaryInOrder(const std::filesystem::path& fname, std::string_view content, bool isEncrypt,
                                   std::function<void(bool replaced)> done) {
	const std::optional<Engine::Bytes> bytes = BinaryToWrite(fname, content, isEncrypt);
	// Nothing is written for empty content, and done is not called then.
	if (!bytes)
		return;
	if (!Engine::WriteFileAtomicInOrder(
	        fname, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), std::move(done))) {
		throw std::runtime_error("cannot write the file " + Name(fname));
	}
}

std::optional<std::filesystem::path> FileHelper::PathInFolder(const std::filesystem::path& folder,
                                                              std::string_view name) {
	std::optional<std::filesystem::path> path = Engine::SafeJoin(folder, name);
	// A refused name is logged and comes back as an empty optional, so the caller has to test the
	// result before using the path.
	if (!path) {
		Log::Error(LOG_TAG,
		           "File name [" + std::string(name) + "] would leave the folder " + folder.string() + "; ignored");
	}
	return path;
}

} // namespace Pelkan::Tools
