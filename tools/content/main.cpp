#include "Generator.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

// Makes the game's content from the installed word, lexical and quotation packages.
// Usage: quill_content [--sample DIR] [--out DIR] [--seed N] [--no-sounds] [--no-sprites]
// --sample runs the small test configuration over the sample input in DIR; give --out after it.
int main(int argc, char** argv) {
	Gridwell::Content::Options options;
	options.quoteFiles = Gridwell::Content::DefaultQuoteFiles("/usr/share/games/fortunes");
	for (int i = 1; i < argc; ++i) {
		std::string arg = argv[i];
		if (arg == "--out" && i + 1 < argc) {
			options.out = argv[++i];
		} else if (arg == "--seed" && i + 1 < argc) {
			options.seed = std::stoull(argv[++i]);
		} else if (arg == "--sample" && i + 1 < argc) {
			options = Gridwell::Content::SampleOptions(argv[++i], options.out);
		} else if (arg == "--no-sounds") {
			options.sounds = false;
		} else if (arg == "--no-sprites") {
			options.sprites = false;
		} else {
			std::fprintf(
			    stderr,
			    "unknown argument %s\nusage: %s [--sample DIR] [--out DIR] [--seed N] [--no-sounds] [--no-sprites]\n",
			    argv[i], argv[0]);
			return 2;
		}
	}
	auto start = std::chrono::steady_clock::now();
	std::vector<std::string> report;
	std::string error;
	bool ok = Gridwell::Content::Generate(options, report, error);
	for (const auto& line : report) {
		std::printf("%s\n", line.c_str());
	}
	double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	if (!ok) {
		std::fprintf(stderr, "content: %s\n", error.c_str());
		return 1;
	}
	std::printf("done in %.1f s\n", seconds);
	return 0;
}
