#pragma once

#include "platform/crypto/CryptoError.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Pelkan::Tools {

// Reads and writes whole files as UTF-8 text, optionally through SecurityHelper's DES cipher.
// Every write replaces the file atomically (temporary file, flush, rename; missing folders are
// created), so a crash or a full disk leaves the old file whole. File-system failures are thrown
// to the caller; a missing file is not a failure. Stateless: calls may come from any thread.
class FileHelper {
public:
	// Reads: a missing file logs one Info line and gives none.
	// The text with a leading byte-order mark skipped; with isEncrypt a non-empty text is taken
	// as Base64 and deciphered (throws when it is not Base64).
	static std::optional<std::string> Read(const std::filesystem::path& fname, bool isEncrypt);
	static std::optional<Engine::Bytes> ReadBinary2(const std::filesystem::path& fname, bool isEncrypt);
	static std::optional<std::string> ReadBinary(const std::filesystem::path& fname, bool isEncrypt);

	// Writes: empty content logs one Info line and leaves the file system untouched.
	// With isEncrypt the Base64 text of the cipher bytes.
	static void Save(const std::filesystem::path& fname, std::string_view content, bool isEncrypt);
	// The UTF-8 bytes, with isEncrypt the raw cipher bytes, nothing around them.
	static void SaveBinary(const std::filesystem::path& fname, std::string_view content, bool isEncrypt);
	// SaveBinary without waiting for the disk: the bytes are whole on disk when it returns (it throws
	// when they cannot be written), the flush and rename follow on a worker in call order
	// (Engine::WriteFileAtomicInOrder), and done runs there with whether the file was replaced.
	static void SaveBinaryInOrder(const std::filesystem::path& fname, std::string_view content, bool isEncrypt,
	                              std::function<void(bool replaced)> done = {});

	// A file named by a setting or a download, kept inside its folder; none (with an error line)
	// for names that would leave it.
	static std::optional<std::filesystem::path> PathInFolder(const std::filesystem::path& folder,
	                                                         std::string_view name);

	static constexpr std::string_view LOG_TAG = "FileHelper";
};

} // namespace Pelkan::Tools
