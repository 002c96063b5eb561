# Project-wide compiler settings and the helpers every layer and component uses.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "Build type" FORCE)
endif()

find_program(KVS_CCACHE ccache)
if(KVS_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${KVS_CCACHE}")
endif()

# mold links the large test binaries several times faster than the default linker; the gate modules'
# version scripts and every other link option work unchanged with it.
find_program(KVS_MOLD mold)
if(KVS_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# The platform/host value views reinterpret one layout as another.
add_compile_options(-Wall -Wextra -fno-strict-aliasing)
# g++ 12 reports std::string's operator+ as overlapping copies when optimising (a false positive of
# that compiler only); the warning stays on for every other compiler and for unoptimised builds.
set(KVS_GCC12 OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(KVS_GCC12 ON)
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Wno-restrict>)
endif()

option(KVS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# -Og rather than -O1 for the product and stand-in code the sanitizers check: most of a heavy source's
# compile under the sanitizers is code generation, which -Og cuts by a fifth to two fifths (about what
# -O0 does, whose code runs slower). Every check stays; the Release build keeps optimising and still
# shows what only the optimiser finds. -DKVS_SANITIZE_OPTIMISATION=-O1 gives the former build.
set(KVS_SANITIZE_OPTIMISATION -Og CACHE STRING "Optimisation of product and stand-in code in the sanitizer build")
if(KVS_SANITIZE)
  # Line tables (-g1) are all a sanitizer report needs; full debug info costs a third of the compile.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                      ${KVS_SANITIZE_OPTIMISATION} -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# Product and stand-in libraries compile their sources one at a time, and most of a source's compile goes
# to the standard headers that nearly every one includes (<filesystem> and <sstream> come with the test
# control header). A precompiled header of those parses them once per library. It holds no header of this
# tree, so the compiler cache may hand it from one checkout to another. This tree's headers were tried in
# it too: loading them cost about what parsing them did. On by default in the sanitizer build, whose cold
# cost CI pays; the other builds still show a source that lacks a standard include of its own.
option(KVS_PRECOMPILED_STANDARD_HEADERS "Precompile the common standard headers of the larger libraries"
       ${KVS_SANITIZE})
set(KVS_STANDARD_HEADERS
    <algorithm> <array> <cmath> <cstddef> <cstdint> <cstring> <filesystem> <functional> <limits> <map>
    <memory> <optional> <sstream> <string> <string_view> <unordered_map> <utility> <vector>)
function(kvs_standard_precompiled_headers name)
  get_target_property(sources ${name} SOURCES)
  list(LENGTH sources count)
  # Making the header costs about what it saves six sources.
  if(KVS_PRECOMPILED_STANDARD_HEADERS AND count GREATER 12)
    target_precompile_headers(${name} PRIVATE ${KVS_STANDARD_HEADERS})
  endif()
endfunction()

# Precompiles headers of this tree for a target. A precompiled header remembers the paths of the headers
# it was made from: one made in another checkout and handed out by the compiler cache (which rewrites
# paths under the base folder, so both checkouts look alike to it) makes the headers it holds count as
# other files, and each is then defined twice. The checkout's folder, as a definition, keeps the cache
# from handing one checkout's precompiled header to another.
function(kvs_tree_precompiled_headers name)
  target_precompile_headers(${name} PRIVATE ${ARGN})
  target_compile_definitions(${name} PRIVATE KVS_CHECKOUT="${CMAKE_SOURCE_DIR}")
endfunction()

# Test and benchmark code is compiled under the sanitizers only to be run once; -O0 halves its compile
# time against the optimisation the libraries under test keep. Its memory accesses are checked through
# calls into the sanitizer's library rather than inline checks: the same checks, in a tenth to a fifth
# less compile time for a batch of test files (the product code keeps them inline, where it gains nothing).
function(kvs_unoptimised_under_sanitizers name)
  if(KVS_SANITIZE)
    target_compile_options(${name} PRIVATE -O0
                           $<$<CXX_COMPILER_ID:GNU>:--param=asan-instrumentation-with-call-threshold=0>)
  endif()
endfunction()

# Test sources are compiled in batches of a few files (one compiler run a batch): each file alone makes
# its own copy of every test-framework template and inline function it uses, which costs more than its
# tests. A test file keeps its helpers in its own anonymous namespace, wrapped in a namespace named by
# KVS_UNITY_ID, which is unique to the file in a batch and a plain name otherwise, so that two files'
# helpers never meet. KVS_UNITY_TESTS=OFF compiles one file at a time.
option(KVS_UNITY_TESTS "Compile test sources in batches" ON)
set(KVS_UNITY_BATCH_SIZE 8 CACHE STRING "Test sources in one batch")
function(kvs_unity_batches name)
  target_compile_definitions(${name} PRIVATE $<$<NOT:$<BOOL:${KVS_UNITY_TESTS}>>:KVS_UNITY_ID=kvs_unity>)
  if(KVS_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KVS_UNITY_BATCH_SIZE}
                                             UNITY_BUILD_UNIQUE_ID KVS_UNITY_ID)
    # A product source that a test binary compiles again (a program's part, build values) and a test
    # support source without tests of its own (a fixture's body, a second unit) stay alone.
    get_target_property(sources ${name} SOURCES)
    foreach(source IN LISTS sources)
      get_filename_component(path "${source}" ABSOLUTE)
      file(READ "${path}" text)
      if(NOT source MATCHES "(^|/)tests/" OR NOT text MATCHES "\n(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        continue()
      endif()
      # A test file's anonymous namespace that is not wrapped would meet another file's in a batch
      # only when the batches shift; say so when the file comes in, not then.
      string(REGEX MATCHALL "\nnamespace {\n[^\n]*" opens "${text}")
      foreach(open IN LISTS opens)
        if(NOT open STREQUAL "\nnamespace {\nnamespace KVS_UNITY_ID {")
          message(FATAL_ERROR "${path}: an anonymous namespace of a test file opens "
                              "'namespace KVS_UNITY_ID {' on its next line (see README, Contributing)")
        endif()
      endforeach()
    endforeach()
  endif()
endfunction()

# A stand-in layer: one SHARED library from every source under src/, public headers under include/,
# and one test binary from every source under tests/ on the shared test main.
function(kvs_layer name)
  cmake_parse_arguments(L "" "" "LINK;PRIVATE_LINK;TEST_LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp")
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
                                     PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${L_LINK} PRIVATE ${L_PRIVATE_LINK})
  kvs_standard_precompiled_headers(${name})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(tests)
    kvs_test(${name}_tests SOURCES ${tests} LINK ${name} ${L_TEST_LINK})
    target_include_directories(${name}_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  endif()
endfunction()

# A test binary on the shared test main. Each of its test suites is one ctest test, run in a process of
# its own (the test main resets the layers and runs the end checks around every test, so the tests of a
# suite share a process safely; a process per test cost far more in start-up than the tests themselves).
# A test may take TIMEOUT seconds (120 unless given), its suite that once and a tenth of it for each
# further test, so a test that never ends fails its suite by name and the log shows the test. A binary
# that needs more passes its own TIMEOUT and says why beside the call.
function(kvs_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LINK" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LINK} kvs_gtest_main)
  kvs_unoptimised_under_sanitizers(${name})
  # The same compiler, optimising a batch of test files, also takes std::string copies in their tables
  # for accesses past the largest object (false positives); product code keeps those warnings.
  if(KVS_GCC12)
    target_compile_options(${name} PRIVATE
                           $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Wno-stringop-overflow -Wno-array-bounds>)
  endif()
  # A fixed-address test binary starts without relocating its sanitizer-laden data, which every one of
  # its tests, each run in a process of its own, would pay for.
  target_link_options(${name} PRIVATE -no-pie)
  # The test framework's headers are parsed once per binary, not once per batch, where the binary has
  # enough batches to pay for making and loading the precompiled header (about three batches' parse).
  list(LENGTH T_SOURCES count)
  math(EXPR three_batches "3 * ${KVS_UNITY_BATCH_SIZE}")
  if(NOT KVS_UNITY_TESTS OR count GREATER three_batches)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  kvs_unity_batches(${name})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(KVS_BINARY \"$<TARGET_FILE:${name}>\")
set(KVS_LIST \"${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.txt\")
set(KVS_TIMEOUT ${T_TIMEOUT})
set(KVS_WORKDIR \"${CMAKE_CURRENT_BINARY_DIR}\")
include(\"${KVS_SUITE_TESTS_SCRIPT}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

set(KVS_SUITE_TESTS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/KvsSuiteTests.cmake")
