# Run by each CTest test that tov_discover_checks adds: runs the check CHECK
# of EXECUTABLE alone (`--exact CHECK`), its output passed through as it
# comes, and passes only when the run printed the summary it expects and
# ended with the status that goes with it: "test result: ok." with no
# failure and status 0, or, with EXPECTED_TO_FAIL set, "test result:
# FAILED." and status 101. A status the runner did not choose fails the test
# though its summary was printed: a sanitizer's at exit, a static
# destructor's exit, a signal; so does a status without the summary, from a
# check that ended the process itself (`_Exit(0)`). A check that skipped
# itself in every repetition of the run (TOV_TEST_REPEAT), and so was the
# ignored one of each summary, with status 0, is skipped: the script says so
# on a line of its own, which the discovery's skip expression matches, so
# that a check skipped in one repetition and failed in another fails.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${EXECUTABLE}" --exact "${CHECK}"
  OUTPUT_VARIABLE output
  ECHO_OUTPUT_VARIABLE
  RESULT_VARIABLE status)

# The summaries hold ";", which would split them as a list.
string(REPLACE ";" "," flat_output "${output}")
string(REGEX MATCHALL "test result: " summaries "${flat_output}")
string(REGEX MATCHALL "test result: ok\\. 0 passed, 0 failed, 1 ignored, " skips "${flat_output}")
list(LENGTH summaries summary_count)
list(LENGTH skips skip_count)
if(status STREQUAL "0" AND summary_count GREATER 0 AND skip_count EQUAL summary_count)
  message(STATUS "tov: the check skipped itself in every run")
  return()
endif()

if(EXPECTED_TO_FAIL)
  set(expected_summary "test result: FAILED\\. ")
  set(expected_status 101)
  set(expectation "the summary \"test result: FAILED.\" and status 101")
else()
  set(expected_summary "test result: ok\\. [0-9]+ passed; 0 failed; ")
  set(expected_status 0)
  set(expectation "the summary \"test result: ok.\" and status 0")
endif()

if(NOT output MATCHES "${expected_summary}")
  set(summary_seen "no such summary")
else()
  set(summary_seen "the summary")
endif()
if(NOT output MATCHES "${expected_summary}" OR NOT status STREQUAL "${expected_status}")
  message(FATAL_ERROR "`${CHECK}` needed ${expectation}; "
                      "the run printed ${summary_seen} and ended with: ${status}")
endif()
