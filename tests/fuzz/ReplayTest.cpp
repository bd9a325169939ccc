// Every kept input of every target, run through it as the fuzzer would: the seeds (real files of
// each kind) and the inputs that once found a fault. A fault that comes back crashes this program
// or fails the round trip.
#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const std::string& kind, std::string_view target) {
	std::vector<fs::path> files;
	const fs::path folder = fs::path(QUILL_FUZZ_DIR) / kind / target;
	if (fs::is_directory(folder)) {
		for (const auto& entry : fs::directory_iterator(folder)) {
			if (entry.is_regular_file()) {
				files.push_back(entry.path());
			}
		}
	}
	return files;
}

std::string Bytes(const fs::path& path) {
	std::ifstream in(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzReplay, EveryKeptInputRunsThroughItsTarget) {
	int regressions = 0;
	for (const QuillFuzz::Named& named : QuillFuzz::All()) {
		EXPECT_FALSE(Inputs("corpus", named.name).empty()) << named.name << " has no seed";
		for (const char* kind : {"corpus", "regressions"}) {
			for (const fs::path& path : Inputs(kind, named.name)) {
				SCOPED_TRACE(path.string());
				const std::string bytes = Bytes(path);
				EXPECT_EQ(named.target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
				regressions += std::string_view(kind) == "regressions";
			}
		}
	}
	EXPECT_GT(regressions, 0) << "the inputs that found faults are missing";
}

} // namespace
