/*
 * Checks a static key-value store of strings, ints and floats that is saved to prefs.json in the
 * fixture's folder. The tests set values, call Save, then call ResetForTests to drop what is in
 * memory, so that the next read has to come from the file again. A read takes a fallback, which
 * comes back for a missing key, a value of another kind or a number out of range.
 */
#include "DeviceFixture.h"
#include "platform/base/Console.h"
#include "platform/device/AtomicFile.h"

#include <nlohmann/json.hpp>

namespace {

using namespace Engine;

using PreferenceStoreTest = DataFolderTest;

TEST_F(PreferenceStoreTest, ValuesSurviveASaveAndAReload) {
	PreferenceStore::SetString("name", "Ann 中文");
	PreferenceStore::SetInt("coins", -12);
	PreferenceStore::SetFloat("volume", 0.1f);
	ASSERT_TRUE(PreferenceStore::Save());
	PreferenceStore::ResetForTests();

	EXPECT_EQ(PreferenceStore::GetString("name"), "Ann 中文");
	EXPECT_EQ(PreferenceStore::GetInt("coins"), -12);
	// Exact equality holds only if the file keeps enough digits to read back as the same float.
	EXPECT_EQ(PreferenceStore::GetFloat("volume"), 0.1f);
	EXPECT_TRUE(PreferenceStore::HasKey("coins"));
	const nlohmann::json file = nlohmann::json::parse(*ReadFile(folder / "prefs.json"));
	EXPECT_EQ(file["coins"], -12);
}

TEST_F(PreferenceStoreTest, WrongKindOrMissingKeyGivesTheDefault) {
	PreferenceStore::SetString("text", "5");
	PreferenceStore::SetInt("number", 5);
	EXPECT_EQ(PreferenceStore::GetInt("text", 7), 7);
	EXPECT_EQ(PreferenceStore::GetString("number", "d"), "d");
	EXPECT_EQ(PreferenceStore::GetFloat("number", 1.5f), 1.5f);
	EXPECT_EQ(PreferenceStore::GetInt("missing", 3), 3);
}

TEST_F(PreferenceStoreTest, ANumberPastTheKindsRangeGivesTheDefault) {
	// 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits, and 1e300 lies far
	// above the float maximum of about 3.4e38.
	ASSERT_TRUE(WriteFileAtomic(folder / "prefs.json", R"({"big":1e300,"wide":4294967296,"small":0.25})"));
	EXPECT_EQ(PreferenceStore::GetFloat("big", 1.5f), 1.5f);
	EXPECT_EQ(PreferenceStore::GetInt("wide", 3), 3);
	EXPECT_EQ(PreferenceStore::GetFloat("small"), 0.25f);
}

TEST_F(PreferenceStoreTest, DeletionAndUnsavedChanges) {
	PreferenceStore::SetInt("a", 1);
	PreferenceStore::SetInt("b", 2);
	PreferenceStore::Save();
	PreferenceStore::DeleteKey("a");
	EXPECT_FALSE(PreferenceStore::HasKey("a"));
	// The deletion was never saved, so dropping the memory brings back "a" from the file.
	PreferenceStore::ResetForTests();
	EXPECT_TRUE(PreferenceStore::HasKey("a"));
	PreferenceStore::DeleteAll();
	EXPECT_FALSE(PreferenceStore::HasKey("b"));
}

TEST_F(PreferenceStoreTest, CorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
	ASSERT_TRUE(WriteFileAtomic(folder / "prefs.json", "{\"a\":1,"));
	Console::Capture capture;
	EXPECT_FALSE(PreferenceStore::HasKey("a"));
	EXPECT_TRUE(capture.Contains("prefs.json.bad"));
	EXPECT_EQ(ReadFile(folder / "prefs.json.bad"), "{\"a\":1,");
	PreferenceStore::SetInt("b", 2);
	EXPECT_TRUE(PreferenceStore::Save());
	PreferenceStore::ResetForTests();
	EXPECT_EQ(PreferenceStore::GetInt("b"), 2);
}

TEST_F(PreferenceStoreTest, EveryCorruptFileIsKeptUnderItsOwnNameAndDeepNestingCountsAsCorrupt) {
	// These 20000 nested arrays are well-formed JSON; it is their depth that has to be refused.
	const std::string deep = "{\"a\":" + std::string(20000, '[') + std::string(20000, ']') + "}";
	for (const std::string& text : {std::string("{\"a\":1,"), deep}) {
		ASSERT_TRUE(WriteFileAtomic(folder / "prefs.json", text));
		PreferenceStore::ResetForTests();
		EXPECT_FALSE(PreferenceStore::HasKey("a"));
	}
	EXPECT_EQ(ReadFile(folder / "prefs.json.bad"), "{\"a\":1,");
	// The first round already took the plain .bad name, so the second file gets a number.
	EXPECT_EQ(ReadFile(folder / "prefs.json.bad.2"), deep);
}

} // namespace
