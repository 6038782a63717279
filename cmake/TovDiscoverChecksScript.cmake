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

set(run_check_script "${CMAKE_CURRENT_LIST_DIR}/TovRunCheckScript.cmake")
set(script "")
foreach(name IN LISTS all_checks)
  set(test "${TEST_PREFIX}${name}")
  # The test judges the run by its summary and its exit status together:
  # CTest would ignore the status of a test that has a pass expression.
  set(expected_to_fail "")
  if(name IN_LIST EXPECTED_TO_FAIL)
    set(expected_to_fail 1)
  endif()
  string(APPEND script
    "add_test([==[${test}]==] [==[${CMAKE_COMMAND}]==]"
    " [==[-DEXECUTABLE=${EXECUTABLE}]==] [==[-DCHECK=${name}]==]"
    " [==[-DEXPECTED_TO_FAIL=${expected_to_fail}]==] -P [==[${run_check_script}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES TIMEOUT ${TIMEOUT}"
    # The run script says when the check skipped itself at run time in
    # every run (a check ignored by its decoration is never run: it is
    # disabled).
    " SKIP_REGULAR_EXPRESSION [==[-- tov: the check skipped itself in every run]==]")
  if(LABELS)
    string(APPEND script " LABELS [==[${LABELS}]==]")
  endif()
  if(name IN_LIST ignored_checks)
    string(APPEND script " DISABLED TRUE")
  endif()
  string(APPEND script ")\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
