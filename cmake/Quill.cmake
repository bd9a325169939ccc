# Shared flags and the three kinds of target: a library per source folder, a test program per
# test folder, a benchmark program per bench folder.

function(quill_apply_flags target)
	target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
	if(QUILLMOOR_WERROR)
		target_compile_options(${target} PRIVATE -Werror)
	endif()
	target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
endfunction()

if(QUILLMOOR_FUZZ)
	# Without the "function" check: clang 14 cannot emit it beside the fuzzer's coverage in coroutines.
	add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer
		-fno-sanitize-recover=undefined)
	add_link_options(-fsanitize=address,undefined)
elseif(QUILLMOOR_SANITIZE STREQUAL "address" OR QUILLMOOR_SANITIZE STREQUAL "ON")
	add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
	add_link_options(-fsanitize=address,undefined)
elseif(QUILLMOOR_SANITIZE STREQUAL "thread")
	add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
	add_link_options(-fsanitize=thread)
endif()

# quill_library(NAME <target> [DEPS <targets...>])
# Sources: every .cpp below the calling folder.
function(quill_library)
	cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
	file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
	if(sources)
		add_library(${ARG_NAME} STATIC ${sources})
		quill_apply_flags(${ARG_NAME})
		target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
	else()
		add_library(${ARG_NAME} INTERFACE)
		target_include_directories(${ARG_NAME} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
		target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
	endif()
endfunction()

# The fuzz tree is built with the address and undefined-behaviour sanitizers, so its test programs run
# as in an address-sanitizer tree.
if(QUILLMOOR_FUZZ OR QUILLMOOR_SANITIZE STREQUAL "address" OR QUILLMOOR_SANITIZE STREQUAL "ON")
	set(QUILL_ADDRESS_SANITIZED ON)
endif()

if(QUILLMOOR_SANITIZE OR QUILL_ADDRESS_SANITIZED)
	set(QUILL_TEST_TIMEOUT 1500)
else()
	set(QUILL_TEST_TIMEOUT 1200)
endif()

# The programs labelled "threads", so the thread-sanitizer run builds only what it runs.
add_custom_target(quill_threads_tests)

# quill_test(NAME <target> [DEPS <targets...>] [LABELS <labels...>] [SHARDS <n>])
# One GoogleTest program per test folder, registered with CTest as one test, or as n shards of it that
# CTest runs side by side (a long program would otherwise hold the whole run, the more so under a
# sanitizer). The label "threads" marks programs that also run under ThreadSanitizer.
function(quill_test)
	cmake_parse_arguments(ARG "" "NAME;SHARDS" "DEPS;LABELS" ${ARGN})
	file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
	add_executable(${ARG_NAME} ${sources} ${CMAKE_SOURCE_DIR}/cmake/TestDataHome.cpp)
	quill_apply_flags(${ARG_NAME})
	# Tests in feature subfolders include their folder's fixtures by bare name.
	target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
	target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
	if("threads" IN_LIST ARG_LABELS)
		add_dependencies(quill_threads_tests ${ARG_NAME})
	endif()
	set(environment "QUILLMOOR_RESOURCES=${CMAKE_SOURCE_DIR}/resources;SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen")
	if(QUILLMOOR_SANITIZE STREQUAL "thread")
		list(APPEND environment "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/tsan.supp")
	elseif(QUILL_ADDRESS_SANITIZED)
		# An undefined-behaviour report names the calls that led to it, as an address report does.
		list(APPEND environment "UBSAN_OPTIONS=print_stacktrace=1")
	endif()
	if(NOT ARG_SHARDS)
		set(ARG_SHARDS 1)
	endif()
	# The shards of a long program start first (CTest starts the costliest first; a fresh tree has no
	# timings of its own), so the run does not end waiting on one started last.
	if(ARG_SHARDS GREATER 1)
		set(cost 100)
	else()
		set(cost 0)
	endif()
	# Each program gets a data folder of its own, emptied before every run: tests never read or
	# overwrite the profile of whoever runs them, nor what an earlier run or another program left.
	set(data_homes ${CMAKE_BINARY_DIR}/test-data-home)
	get_property(cleaner GLOBAL PROPERTY QUILL_DATA_HOME_CLEANER)
	if(NOT cleaner)
		add_test(NAME quill_test_data_home COMMAND ${CMAKE_COMMAND} -E rm -rf ${data_homes})
		set_tests_properties(quill_test_data_home PROPERTIES FIXTURES_SETUP quill_data_home)
		set_property(GLOBAL PROPERTY QUILL_DATA_HOME_CLEANER ON)
	endif()
	math(EXPR last "${ARG_SHARDS} - 1")
	foreach(shard RANGE ${last})
		if(ARG_SHARDS EQUAL 1)
			set(test_name ${ARG_NAME})
			set(test_environment "${environment}")
		else()
			math(EXPR number "${shard} + 1")
			set(test_name ${ARG_NAME}.${number}of${ARG_SHARDS})
			set(test_environment "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
		endif()
		add_test(NAME ${test_name} COMMAND ${ARG_NAME} --gtest_brief=1)
		set_tests_properties(${test_name} PROPERTIES
			ENVIRONMENT "${test_environment};QUILL_TEST_DATA_HOME=${data_homes}/${test_name}"
			FIXTURES_REQUIRED quill_data_home
			WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
			LABELS "${ARG_LABELS}"
			COST ${cost}
			# A hung program fails in minutes instead of holding CI to its limit; sanitizers run several
			# times slower, so their programs get longer.
			TIMEOUT ${QUILL_TEST_TIMEOUT})
	endforeach()
endfunction()

# quill_bench(NAME <target> [DEPS <targets...>])
function(quill_bench)
	cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
	file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
	add_executable(${ARG_NAME} ${sources})
	quill_apply_flags(${ARG_NAME})
	target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} quill_bench_support benchmark::benchmark benchmark::benchmark_main)
endfunction()
