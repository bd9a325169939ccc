#include "data/save/FileHelper.h"

#include "data/save/SecurityHelper.h"
#include "platform/base/Console.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Pelkan::Tools;
namespace fs = std::filesystem;

namespace {

class FileHelperTest : public testing::Test {
protected:
	void SetUp() override {
		folder = QuillTest::TestFolderFor("quill-files-");
		fs::remove_all(folder);
		fs::create_directories(folder);
	}
	void TearDown() override {
		SecurityHelper::Configure({});
		fs::remove_all(folder);
	}

	static std::string Contents(const fs::path& path) {
		std::ifstream in(path, std::ios::binary);
		return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	}
	static void Write(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

	fs::path folder;
	Engine::Console::Capture console;
};

} // namespace

TEST_F(FileHelperTest, EncipheredRoundTripKeepsTheTextAndPadsToWholeBlocks) {
	const std::string texts[] = {"x", "1234567", "12345678", "{\"UserInfo\":{\"Coins\":200}}",
	                             "玩家的存档 ✓ émoji 🙂"};
	for (const std::string& text : texts) {
		fs::path file = folder / "save";
		FileHelper::SaveBinary(file, text, true);
		EXPECT_EQ(fs::file_size(file), 8 * (text.size() / 8 + 1)) << text;
		EXPECT_NE(Contents(file), text);
		EXPECT_EQ(FileHelper::ReadBinary(file, true), text);
	}
	EXPECT_FALSE(console.Contains("DES"));
}

TEST_F(FileHelperTest, DefaultKeyWritesTheBytesExistingFilesHold) {
	// printf '{"a":1}' | openssl enc -des-cbc -K <hex of kqvm_rt3> -iv <same> -provider legacy -provider default
	FileHelper::SaveBinary(folder / "conf", "{\"a\":1}", true);
	EXPECT_EQ(Contents(folder / "conf"), std::string("\xeb\x97\x89\xcb\xda\xe5\xfa\x7a", 8));
}

TEST_F(FileHelperTest, MissingFilesGiveNoneWithOneInfoLine) {
	fs::path missing = folder / "nothing";
	EXPECT_FALSE(FileHelper::Read(missing, false).has_value());
	EXPECT_FALSE(FileHelper::ReadBinary(missing, true).has_value());
	EXPECT_FALSE(FileHelper::ReadBinary2(missing, false).has_value());
	EXPECT_EQ(console.Count("[INFO][FileHelper] 文件[" + missing.string() + "]不存在"), 3u);
}

TEST_F(FileHelperTest, EmptyContentLeavesTheFileSystemAlone) {
	fs::path file = folder / "save";
	FileHelper::SaveBinary(folder / "new", "", true);
	FileHelper::Save(folder / "new", "", false);
	EXPECT_FALSE(fs::exists(folder / "new"));
	Write(file, "old");
	FileHelper::SaveBinary(file, "", true);
	EXPECT_EQ(Contents(file), "old");
	EXPECT_TRUE(console.Contains("文件[" + file.string() + "]内容为空"));
	EXPECT_EQ(fs::directory_iterator(folder)->path(), file);
}

TEST_F(FileHelperTest, PlainFilesReadBackUnchangedThroughTheCipher) {
	fs::path file = folder / "save";
	Write(file, "{\"UserInfo\":{}}");
	EXPECT_EQ(FileHelper::ReadBinary(file, true), "{\"UserInfo\":{}}");
	EXPECT_TRUE(console.Contains("[ERROR][SecurityHelper] DES解密出错,"));
}

TEST_F(FileHelperTest, AShortKeyWritesTheClearTextAndSaysSo) {
	SecurityHelper::Configure({.desKey = "short"});
	FileHelper::SaveBinary(folder / "save", "document", true);
	EXPECT_EQ(Contents(folder / "save"), "document");
	EXPECT_TRUE(console.Contains("[ERROR][SecurityHelper] DES加密出错,"));
}

TEST_F(FileHelperTest, TextFormUsesBase64AndSkipsAByteOrderMark) {
	fs::path file = folder / "text";
	FileHelper::Save(file, "hello 世界", true);
	EXPECT_EQ(Contents(file), SecurityHelper::DesEncrypt(std::string_view("hello 世界")));
	EXPECT_EQ(FileHelper::Read(file, true), "hello 世界");

	Write(file, "\xEF\xBB\xBFplain");
	EXPECT_EQ(FileHelper::Read(file, false), "plain");
	EXPECT_EQ(FileHelper::ReadBinary(file, false), "\xEF\xBB\xBFplain");

	Write(file, "not base64!");
	EXPECT_ANY_THROW(FileHelper::Read(file, true));
	Write(file, "");
	EXPECT_EQ(FileHelper::Read(file, true), "");
}

TEST_F(FileHelperTest, WriteFailuresReachTheCallerAndLeaveNoTemporaryFile) {
	fs::create_directory(folder / "save");
	EXPECT_ANY_THROW(FileHelper::SaveBinary(folder / "save", "x", false));
	EXPECT_TRUE(fs::is_directory(folder / "save"));
	EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(FileHelperTest, NamesFromSettingsStayInsideTheirFolder) {
	EXPECT_EQ(FileHelper::PathInFolder(folder, "Dictionary.json"), folder / "Dictionary.json");
	for (const char* bad : {"", ".", "..", "../escape.json", "/etc/passwd", "sub/inner.json", "a\\b"}) {
		EXPECT_FALSE(FileHelper::PathInFolder(folder, bad).has_value()) << bad;
	}
	EXPECT_FALSE(FileHelper::PathInFolder(folder, std::string_view("a\0b", 3)).has_value());
}

TEST(SecurityHelperTest, Md5IsThirtyTwoUpperCaseDigits) {
	EXPECT_EQ(SecurityHelper::MD5Encryption("Quillmoor"), "97FEAD7CF17871B9ACE1B4A14C4EE27C");
	EXPECT_EQ(SecurityHelper::MD5Encryption(""), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(SecurityHelperTest, DesTextFormsRoundTripAndFailAsDescribed) {
	std::string cipher = SecurityHelper::DesEncrypt(std::string_view("{\"a\":1}"));
	EXPECT_EQ(cipher, "65eJy9rl+no=");
	EXPECT_EQ(SecurityHelper::DesDecrypt(std::string_view(cipher)), "{\"a\":1}");
	EXPECT_ANY_THROW(SecurityHelper::DesDecrypt(std::string_view("***")));
}

TEST(SecurityHelperTest, RsaRoundTripsWithAGeneratedPairAndPassesInputThroughWithoutKeys) {
	Engine::Console::Capture console;
	// The byte form hands its input back on failure, so the text form gives the plaintext's Base64.
	EXPECT_EQ(SecurityHelper::RsaEncryption(std::string_view("hello")), "aGVsbG8=");
	EXPECT_TRUE(console.Contains("[INFO][SecurityHelper] RSA加密出错,"));

	auto [pair, publicKey] = SecurityHelper::ProductPrivateAndPublicKey();
	EXPECT_TRUE(pair.starts_with("<RSAKeyValue><Modulus>"));
	EXPECT_NE(pair.find("<D>"), std::string::npos);
	EXPECT_EQ(publicKey.find("<D>"), std::string::npos);
	SecurityHelper::Configure({.publicKey = publicKey, .privateKey = pair});
	std::string cipher = SecurityHelper::RsaEncryption(std::string_view("秘密 text"));
	EXPECT_NE(cipher, "秘密 text");
	EXPECT_EQ(SecurityHelper::RsaDecryption(std::string_view(cipher)), "秘密 text");
	EXPECT_EQ(SecurityHelper::RsaDecryption(std::string_view("bm90IGEgY2lwaGVy")), "not a cipher");
	EXPECT_EQ(SecurityHelper::RsaDecryption(std::string_view("not Base64!")), "not Base64!");
	SecurityHelper::Configure({});
}
