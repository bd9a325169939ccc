#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace QuillTest {

// A temporary folder of this process and the running test, so parallel test programs never share one.
inline std::filesystem::path TestFolderFor(const std::string& prefix) {
	return std::filesystem::temp_directory_path() /
	       (prefix + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
}

} // namespace QuillTest
