# Run after a build by tov_discover_checks: lists EXECUTABLE's checks and
# writes the CTest commands for them to OUTPUT.
cmake_minimum_required(VERSION 3.25)

function(list_checks result)
  execute_process(
    COMMAND "${EXECUTABLE}" --list --format terse ${ARGN}
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} could not list its checks (status ${status})")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(.+): (test|benchmark)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

list_checks(all_checks)
list_checks(ignored_checks --ignored)

set(script "")
foreach(name IN LISTS all_checks)
  set(test "${TEST_PREFIX}${name}")
  string(APPEND script
    "add_test([==[${test}]==] [==[${EXECUTABLE}]==] --exact [==[${name}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES TIMEOUT ${TIMEOUT}")
  if(LABELS)
    string(APPEND script " LABELS [==[${LABELS}]==]")
  endif()
  if(name IN_LIST ignored_checks)
    string(APPEND script " DISABLED TRUE")
  endif()
  # A test passes on the run's own summary, not on the exit status alone: a
  # check that ends the process early (`_Exit(0)`) prints none. CTest reads
  # a ";" in these as a list separator, hence the "." before each count.
  if(name IN_LIST EXPECTED_TO_FAIL)
    string(APPEND script " PASS_REGULAR_EXPRESSION [==[test result: FAILED\\. ]==]")
  else()
    string(APPEND script " PASS_REGULAR_EXPRESSION [==[test result: ok\\. [0-9]+ passed. 0 failed. ]==]")
  endif()
  string(APPEND script ")\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
