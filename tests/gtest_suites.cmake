# Read by ctest (a test include file of the tests folder): registers one
# test per suite of a GoogleTest program, run as one process with a filter.
# Starting the large test programs costs more than most of their tests do,
# and several times more under the sanitizers, so a process per test would
# spend most of the run on starting up.
#
# A skipped test does not mark its suite skipped: that would hide a failure
# of another test of the suite. Tests that need a program the install
# script provides fail without it under CI instead of skipping.
#
# Set by the including file: PROGRAM, PREFIX, LABELS, TIMEOUT, WORKDIR and
# EXCLUDE (tests that another ctest entry runs, in their own form).

if(NOT EXISTS "${PROGRAM}")
  get_filename_component(missing "${PROGRAM}" NAME)
  add_test("${PREFIX}${missing}_NOT_BUILT" "${PROGRAM}")
  return()
endif()

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_error RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  get_filename_component(broken "${PROGRAM}" NAME)
  add_test("${PREFIX}${broken}_LIST_FAILED" "${PROGRAM}" --gtest_list_tests)
  return()
endif()

# A parameter's description may hold any character: only the suite lines,
# which start in the first column, are read, and list separators are taken
# out before the lines are split.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^ #][^ ]*)\\.")
    continue()
  endif()
  set(suite "${CMAKE_MATCH_1}")
  set(filter "${suite}.*")
  set(left_out "")
  foreach(test IN LISTS EXCLUDE)
    string(FIND "${test}" "${suite}." at)
    if(at EQUAL 0)
      list(APPEND left_out "${test}")
    endif()
  endforeach()
  if(left_out)
    list(JOIN left_out ":" left_out)
    set(filter "${filter}-${left_out}")
  endif()
  add_test("${PREFIX}${suite}" "${PROGRAM}" "--gtest_filter=${filter}")
  set_tests_properties("${PREFIX}${suite}" PROPERTIES
    LABELS "${LABELS}" TIMEOUT "${TIMEOUT}" WORKING_DIRECTORY "${WORKDIR}")
endforeach()
