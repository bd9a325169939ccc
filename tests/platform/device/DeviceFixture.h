/*
 * Gives each test a data folder of its own: setup creates it and points Device at it before
 * resetting the preferences, and teardown resets them again before deleting the folder.
 */
#pragma once

#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// Points the data folder at a fresh temporary folder for one test.
class DataFolderTest : public ::testing::Test {
protected:
	void SetUp() override {
		std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-test-XXXXXX").string();
		// mkdtemp writes the final name over the X characters, hence the writable string.
		folder = mkdtemp(pattern.data());
		Engine::Device::SetPersistentDataPath(folder);
		Engine::PreferenceStore::ResetForTests();
	}
	void TearDown() override {
		Engine::PreferenceStore::ResetForTests();
		std::filesystem::remove_all(folder);
	}

	std::filesystem::path folder;
};
