// Part of every test program. A test program run directly, outside CTest, must not read or write the data
// folder of whoever runs it: CTest hands each program a folder of its own in QUILL_TEST_DATA_HOME, and a
// program run without one takes a folder of its own under the temporary folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

[[maybe_unused]] const bool dataHomeSet = [] {
	std::string home;
	if (const char* given = std::getenv("QUILL_TEST_DATA_HOME"); given && *given == '/') {
		home = given;
	} else {
		std::error_code error;
		const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
		home = (std::filesystem::temp_directory_path() / ("quill-test-data-" + std::to_string(::getuid())) /
		        (program.empty() ? "tests" : program))
		           .string();
	}
	::setenv("XDG_DATA_HOME", home.c_str(), 1);
	return true;
}();

} // namespace
