# SOURCE compiled by each compiler given, with DEFINITIONS (NAME=VALUE, ","
# between them) when given: alone it must build, and with each case's macro
# defined it must not, the compiler's errors holding the case's message,
# which names what was refused. A case is a line of SOURCE
#
#   #elif defined(REFUSED_NAME)  // message
#
# CASES is how many SOURCE must hold, so that a pattern gone wrong cannot
# pass with none.
#
#   cmake -D INCLUDE_DIR=... -D SOURCE=... -D COMPILERS=g++,clang++ -D CASES=N
#         [-D DEFINITIONS=...] -P RefusedAtBuildTest.cmake
file(STRINGS "${SOURCE}" case_lines REGEX "defined\\(REFUSED_[A-Z0-9_]+\\)  // ")
list(LENGTH case_lines found_cases)
if(NOT found_cases EQUAL CASES)
  message(FATAL_ERROR "${SOURCE} holds ${found_cases} cases, not ${CASES}")
endif()
string(REPLACE "," ";" compilers "${COMPILERS}")
string(REPLACE "," ";" definitions "${DEFINITIONS}")
list(TRANSFORM definitions PREPEND "-D")
foreach(compiler IN LISTS compilers)
  set(compile "${compiler}" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
      -I "${INCLUDE_DIR}" ${definitions} "${SOURCE}")
  execute_process(COMMAND ${compile} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${compiler} did not build ${SOURCE} with no case refused:\n${errors}")
  endif()
  foreach(line IN LISTS case_lines)
    string(REGEX MATCH "REFUSED_([A-Z0-9_]+)\\)  // (.*)" case "${line}")
    set(name "${CMAKE_MATCH_1}")
    set(expected "${CMAKE_MATCH_2}")
    execute_process(COMMAND ${compile} -DREFUSED_${name} RESULT_VARIABLE status
                    ERROR_VARIABLE errors)
    string(FIND "${errors}" "${expected}" found)
    if(status EQUAL 0 OR found EQUAL -1)
      message(FATAL_ERROR "${compiler} on ${name} (status ${status}), expected \"${expected}\":\n"
                          "${errors}")
    endif()
  endforeach()
endforeach()
