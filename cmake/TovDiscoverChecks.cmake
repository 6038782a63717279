# tov_discover_checks(TARGET
#                     [LABELS label...]
#                     [TIMEOUT seconds]
#                     [TEST_PREFIX prefix]
#                     [EXPECTED_TO_FAIL check...])
#
# Adds one CTest test per check of TARGET, an executable built on the check
# runner, each running that check alone (`--exact NAME`), as
# gtest_discover_tests does for GoogleTest: after each build of TARGET the
# executable lists its checks, so the tests follow the checks without a
# reconfigure. Each test is named TEST_PREFIX followed by the check's name.
# Ignored checks are added disabled; checks in EXPECTED_TO_FAIL
# pass when they fail. A test passes only when the runner printed the
# summary it expects and the process ended with the status that goes with it
# ("test result: ok." with no failure and 0, or "test result: FAILED." and
# 101; TovRunCheckScript.cmake judges), so neither a check that ends the
# process early with status 0 nor a status chosen after the summary (a
# sanitizer's, a static destructor's) passes. A failing check fails its
# test, and CTest shows the runner's report.

set(_tov_discover_checks_script "${CMAKE_CURRENT_LIST_DIR}/TovDiscoverChecksScript.cmake")

function(tov_discover_checks target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT;TEST_PREFIX" "LABELS;EXPECTED_TO_FAIL")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_checks.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
      -D "EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "OUTPUT=${list_file}"
      -D "LABELS=${arg_LABELS}"
      -D "TIMEOUT=${arg_TIMEOUT}"
      -D "TEST_PREFIX=${arg_TEST_PREFIX}"
      -D "EXPECTED_TO_FAIL=${arg_EXPECTED_TO_FAIL}"
      -P "${_tov_discover_checks_script}"
    BYPRODUCTS "${list_file}"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
