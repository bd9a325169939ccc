# The build trees the scripts share, sourced by scripts/test and scripts/fuzz.
# Line tables only (-g1): reports and backtraces keep their file and line, and the trees build about a
# quarter faster and link smaller than with full debug information.
release_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
# The one clang tree: every program with warnings as errors, built with the address and
# undefined-behaviour sanitizers and the fuzzer's coverage; its tests are the address-sanitizer run and
# its fuzz programs the fuzz run.
clang_dir=build/fuzz
clang_configure() {
	CC=clang CXX=clang++ cmake -S . -B "$clang_dir" -G Ninja -DQUILLMOOR_WERROR=ON "${release_flags[@]}" \
		-DQUILLMOOR_FUZZ=ON -DQUILLMOOR_BENCH=ON >/dev/null
}
