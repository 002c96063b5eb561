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

# Product and stand-in sources of the sanitizer build are compiled in batches as well: most of a
# source's compile goes to the headers it shares with its neighbours, which a batch parses, instantiates
# and generates once (eight sources of kvs_host cost 0.37 of what they cost alone). A product source keeps
# its helpers at file scope, so the batches are chosen here rather than by count. A source's file-local
# names are those it declares at the start of a line inside an anonymous namespace or as static
# (functions, types, variables, aliases); it joins the first open batch where none of them is declared
# yet, so that two sources' helpers never meet, neither as a redefinition nor as one file's overload
# chosen silently in another. Only sources with the same namespaces used at file scope share a batch
# (a using-directive reaches the sources after it), and a source that defines a macro closes its batch.
# A source with compile properties of its own stays alone. Other builds compile every source alone and so
# still show a source that lacks an include of its own; -DKVS_UNITY_PRODUCT=OFF does so here too.
option(KVS_UNITY_PRODUCT "Compile product and stand-in sources in batches" ${KVS_SANITIZE})
set(KVS_UNITY_PRODUCT_BATCH_SIZE 8 CACHE STRING "Product sources in one batch")

# The outside libraries whose headers only their one wrapping source includes; some declare what the
# Windows stand-in declares too, so such a source is compiled alone.
set(KVS_OUTSIDE_HEADERS "(libEMF/|cairo|muParser|opencascade/|[A-Za-z_]+[.]hxx|sqlite3|libpq|pugixml|unicode/|uuid/|zlib|n?curses)")

# Answers in names_var a source's file-local names, in directives_var its file-scope using-directives
# (as one key), in defines_var whether it defines a macro and in alone_var whether it includes an outside
# library's headers.
function(kvs_file_local_names path names_var directives_var defines_var alone_var)
  set(ident "[A-Za-z_][A-Za-z0-9_]*")
  # This tree's style starts file-scope declarations at column 0 and ends each namespace with a comment.
  file(STRINGS "${path}" lines REGEX "^([A-Za-z_#]|}  // namespace)")
  set(names "")
  set(directives "")
  set(defines OFF)
  set(alone OFF)
  set(open "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^}  // namespace")
      list(POP_BACK open)
      continue()
    elseif(line MATCHES "^namespace {")
      list(APPEND open 1)
      continue()
    elseif(line MATCHES "^namespace [A-Za-z_:]+ *{")
      list(APPEND open 0)
      continue()
    elseif(line MATCHES "^#define ")
      set(defines ON)
      continue()
    elseif(line MATCHES "^using namespace ([A-Za-z_:]+)")
      list(APPEND directives "${CMAKE_MATCH_1}")
      continue()
    elseif(line MATCHES "^using [A-Za-z_:]*::(${ident});")
      # A using-declaration brings its name to file scope, where it meets another file's helper.
      list(APPEND names "${CMAKE_MATCH_1}")
      continue()
    elseif(line MATCHES "^#include [<\"]${KVS_OUTSIDE_HEADERS}")
      set(alone ON)
    endif()
    if(NOT "1" IN_LIST open AND NOT line MATCHES "^static ")
      continue()
    endif()
    if(line MATCHES "^(class|struct|union|enum)( class| struct)? (${ident})")
      list(APPEND names "${CMAKE_MATCH_3}")
    elseif(line MATCHES "^using (${ident}) =")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^(template|extern \"|typedef)")
    elseif(line MATCHES "^[A-Za-z_][^=(]*[ *&]~?(${ident})\\(")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&](${ident}) *(\\[[^]]*\\])? *(=|{|;|$)")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(SORT directives)
  string(REPLACE ";" "+" directives "${directives}")
  string(REPLACE ":" "_" directives "${directives}")
  set(${names_var} "${names}" PARENT_SCOPE)
  set(${directives_var} "k${directives}" PARENT_SCOPE)
  set(${defines_var} ${defines} PARENT_SCOPE)
  set(${alone_var} ${alone} PARENT_SCOPE)
endfunction()

function(kvs_product_batches name)
  if(NOT KVS_UNITY_PRODUCT)
    return()
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_target_property(sources ${name} SOURCES)
  set(batches 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    set(own "")
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES COMPILE_FLAGS)
      get_source_file_property(value ${source} ${property})
      if(value)
        set(own ${property})
      endif()
    endforeach()
    if(own)
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE)
    # An edit may add a name that meets a batch neighbour's, so the batches are chosen again after one.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    kvs_file_local_names("${path}" names key defines alone)
    if(alone)
      continue()
    endif()
    # The first open batch of the same using-directives with room and none of the names.
    set(chosen "")
    foreach(batch IN LISTS open_${key})
      if(size_${batch} LESS KVS_UNITY_PRODUCT_BATCH_SIZE)
        set(chosen ${batch})
        foreach(n IN LISTS names)
          if(DEFINED in_${batch}_${n})
            set(chosen "")
            break()
          endif()
        endforeach()
        if(NOT chosen STREQUAL "")
          break()
        endif()
      endif()
    endforeach()
    if(chosen STREQUAL "")
      math(EXPR batches "${batches} + 1")
      set(chosen ${batches})
      set(size_${chosen} 0)
      list(APPEND open_${key} ${chosen})
    endif()
    foreach(n IN LISTS names)
      set(in_${chosen}_${n} ON)
    endforeach()
    math(EXPR size_${chosen} "${size_${chosen}} + 1")
    if(defines)
      set(size_${chosen} ${KVS_UNITY_PRODUCT_BATCH_SIZE})
    endif()
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${chosen}")
  endforeach()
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
# The test code's globals get no redzones and are not registered with the address sanitizer
# (--param=asan-globals=0): the undefined-behaviour sanitizer keeps a record for each of its check sites'
# messages, and those records, as globals, were padded and registered when a process started (over a
# million in the gate's test binary) and unregistered and scanned for leaks when it ended, which every one
# of the hundreds of test processes paid for. Every access test code makes is still checked, and every
# undefined-behaviour check with its message; what test code gives up is the overflow check of its own
# global arrays. (Trapping on undefined behaviour instead, which keeps no records, saved as much but drops
# the dynamic type checks, which this compiler cannot trap.) -DKVS_TEST_GLOBAL_REDZONES=ON gives test
# code's globals their redzones back.
option(KVS_TEST_GLOBAL_REDZONES "Give test code's globals the address sanitizer's redzones" OFF)
function(kvs_unoptimised_under_sanitizers name)
  if(KVS_SANITIZE)
    target_compile_options(${name} PRIVATE -O0
                           $<$<CXX_COMPILER_ID:GNU>:--param=asan-instrumentation-with-call-threshold=0>)
    if(NOT KVS_TEST_GLOBAL_REDZONES)
      target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:--param=asan-globals=0>)
    endif()
  endif()
endfunction()

# Test sources are compiled in batches of a few files (one compiler run a batch): each file alone makes
# its own copy of every test-framework template and inline function it uses, which costs more than its
# tests. A test file keeps its helpers in its own anonymous namespace, wrapped in a namespace named by
# KVS_UNITY_ID, which is unique to the file in a batch and a plain name otherwise, so that two files'
# helpers never meet. KVS_UNITY_TESTS=OFF compiles one file at a time. Sixteen files to a batch cost two
# thirds of two batches of eight (the gate's tests: 60 s against 89, 50 against 76); thirty-two gain
# little more and need twice the memory.
option(KVS_UNITY_TESTS "Compile test sources in batches" ON)
set(KVS_UNITY_BATCH_SIZE 16 CACHE STRING "Test sources in one batch")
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
  kvs_product_batches(${name})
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
