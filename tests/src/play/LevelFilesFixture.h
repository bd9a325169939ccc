/*
 * Gives level tests a throwaway folder tree and shields the process-wide state they touch. SetUp
 * points the resource variable and the persistent data path into that tree, zeroes the passed
 * level and subscribes to the event log; TearDown drops the subscription and puts the level and
 * the variable back. A test writes level text with Chapter and the Write helpers, runs the code
 * under test and reads the outcome through EventsOf. A derived SetUp has to call this one before
 * writing files, because `root` is empty until then.
 */
#pragma once

#include "core/framework/EventLog.h"
#include "core/framework/InvokeOnMainThread.h"
#include "data/profile/UserInfo.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace Gridwell {

// A headless App with a fresh data folder and resource folder in a temporary place, the analytics
// events collected, and the profile's passed level restored afterwards.
class LevelFilesFixture : public testing::Test {
protected:
	void SetUp() override {
		root = QuillTest::TestFolderFor("quill-levels-");
		std::filesystem::remove_all(root);
		std::filesystem::create_directories(root / "data");
		std::filesystem::create_directories(root / "resources" / "LevelFiles");
		const char* resources = std::getenv("QUILLMOOR_RESOURCES");
		// Copied into a string because the setenv below may invalidate getenv's pointer. Nullopt
		// records that the variable was unset, so TearDown can unset it again rather than leave it
		// empty.
		previousResources = resources ? std::optional<std::string>(resources) : std::nullopt;
		::setenv("QUILLMOOR_RESOURCES", (root / "resources").c_str(), 1);
		Engine::Device::SetPersistentDataPath(root / "data");
		passedLevel = UserInfo::Instance().PassedLevel();
		UserInfo::Instance().SetPassedLevel(0);
		Pelkan::InvokeOnMainThread::Instance();
		// The handler captures `this` while the log is a singleton that outlives the fixture, so
		// the token must be kept and removed in TearDown.
		eventToken = Pelkan::EventLog::Instance().OnEvent.Add(Engine::Delegate<std::shared_ptr<Pelkan::EventEntity>>(
		    std::function<void(std::shared_ptr<Pelkan::EventEntity>)>(
		        [this](std::shared_ptr<Pelkan::EventEntity> entity) { events.push_back(entity); })));
	}

	void TearDown() override {
		Pelkan::EventLog::Instance().OnEvent.RemoveToken(eventToken);
		UserInfo::Instance().SetPassedLevel(passedLevel);
		if (previousResources) {
			::setenv("QUILLMOOR_RESOURCES", previousResources->c_str(), 1);
		} else {
			::unsetenv("QUILLMOOR_RESOURCES");
		}
		// The error_code overload does not throw, so a folder that cannot be removed does not fail
		// the test.
		std::error_code ignored;
		std::filesystem::remove_all(root, ignored);
	}

	// A chapter of `categories` categories with `levels` levels each, of three words.
	static std::string Chapter(int categories, int levels, int firstId = 1) {
		// Ids run on across categories: Chapter(2, 3) numbers its levels 1-3 and 4-6, and a
		// following chapter can continue with firstId 7.
		std::string text = "[";
		int id = firstId;
		for (int c = 0; c < categories; ++c) {
			text += std::string(c ? "," : "") + "{\"a\":\"Category " + std::to_string(c + 1) + "\",\"l\":[";
			for (int l = 0; l < levels; ++l, ++id) {
				text += std::string(l ? "," : "") + "{\"m\":" + std::to_string(id) +
				        ",\"q\":\"HINT\",\"r\":[\"wolf\",\"ant\",\"bees\"]}";
			}
			text += "]}";
		}
		return text + "]";
	}

	void WriteFile(const std::filesystem::path& path, const std::string& text) {
		std::filesystem::create_directories(path.parent_path());
		// The temporary stream closes at the end of the statement, so the file is complete on
		// return; binary mode keeps the text byte for byte.
		std::ofstream(path, std::ios::binary) << text;
	}
	void WriteResource(const std::string& relative, const std::string& text) {
		WriteFile(root / "resources" / relative, text);
	}
	void WriteDownload(const std::string& name, const std::string& text) {
		WriteFile(root / "data" / "levels" / name, text);
	}

	// Matches come back in the order they were logged, and an unknown subcategory gives an empty
	// list.
	std::vector<std::shared_ptr<Pelkan::EventEntity>> EventsOf(const std::string& subCategory) const {
		std::vector<std::shared_ptr<Pelkan::EventEntity>> found;
		for (const auto& entity : events) {
			if (entity->SubCategory == subCategory) {
				found.push_back(entity);
			}
		}
		return found;
	}

	Engine::App app{Engine::App::Options{.headless = true, .windowWidth = 32, .windowHeight = 32}};
	std::filesystem::path root;
	std::vector<std::shared_ptr<Pelkan::EventEntity>> events;

private:
	std::optional<std::string> previousResources;
	int passedLevel = 0;
	uint64_t eventToken = 0;
};

} // namespace Gridwell
