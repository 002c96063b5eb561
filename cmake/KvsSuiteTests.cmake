# Run by ctest before it runs anything (a directory's TEST_INCLUDE_FILES): registers one test per test
# suite of a test binary, named "<binary>:<suite>" (suite names may repeat across binaries) and run as
# "<binary> --gtest_filter=<suite>.*". The suites are listed again only when the binary is newer than
# the list kept beside it.
#
# Set by the including file: KVS_BINARY, KVS_LIST (the kept list), KVS_TIMEOUT (seconds for one test),
# KVS_WORKDIR.
if(NOT EXISTS "${KVS_BINARY}")
  add_test("${KVS_LIST}_NOT_BUILT" "${KVS_BINARY}")
  return()
endif()

if(NOT EXISTS "${KVS_LIST}" OR "${KVS_BINARY}" IS_NEWER_THAN "${KVS_LIST}")
  execute_process(COMMAND "${KVS_BINARY}" --gtest_list_tests
                  WORKING_DIRECTORY "${KVS_WORKDIR}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot list the tests of ${KVS_BINARY} (${result}):\n${listing}\n${errors}")
  endif()
  # "Suite." lines (a comment may follow) start a suite; indented lines are its tests.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      if(NOT suite STREQUAL "")
        list(APPEND suites "${suite} ${count}")
      endif()
      set(suite "${CMAKE_MATCH_1}")
      set(count 0)
    elseif(line MATCHES "^  [^ ]")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(NOT suite STREQUAL "")
    list(APPEND suites "${suite} ${count}")
  endif()
  string(REPLACE ";" "\n" content "${suites}")
  file(WRITE "${KVS_LIST}" "${content}\n")
endif()

file(STRINGS "${KVS_LIST}" suites)
get_filename_component(binary_name "${KVS_BINARY}" NAME)
foreach(entry IN LISTS suites)
  separate_arguments(parts UNIX_COMMAND "${entry}")
  list(GET parts 0 suite)
  list(GET parts 1 count)
  # A suite gets its tests' time limit once, and a tenth of it for each further test.
  math(EXPR timeout "${KVS_TIMEOUT} + (${count} - 1) * ${KVS_TIMEOUT} / 10")
  add_test("${binary_name}:${suite}" "${KVS_BINARY}" "--gtest_filter=${suite}.*")
  # Its time limit also stands for its cost: a run without recorded times starts the suites that may
  # take longest first, so none is left to run alone at the end.
  set_tests_properties("${binary_name}:${suite}" PROPERTIES TIMEOUT ${timeout} COST ${timeout}
                                                          WORKING_DIRECTORY "${KVS_WORKDIR}")
endforeach()
