// One libFuzzer program per target, named at build time.
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace {

QuillFuzz::Target Find() {
	for (const QuillFuzz::Named& named : QuillFuzz::All()) {
		if (named.name == QUILL_FUZZ_NAME) {
			return named.target;
		}
	}
	std::fprintf(stderr, "no fuzz target named %s\n", QUILL_FUZZ_NAME);
	std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
	static const QuillFuzz::Target target = Find();
	return target(data, size);
}
