# Each public header, included below C++20 by each compiler given: the first
# error must say that C++20 is needed (the compilers stop there).
#
#   cmake -D INCLUDE_DIR=... -D WORK_DIR=... -DCOMPILERS=g++,clang++
#         -P BelowCxx20Test.cmake
file(MAKE_DIRECTORY "${WORK_DIR}")
file(GLOB headers RELATIVE "${INCLUDE_DIR}" "${INCLUDE_DIR}/tov/*.hpp")
if(NOT headers)
  message(FATAL_ERROR "no public headers under ${INCLUDE_DIR}")
endif()
string(REPLACE "," ";" compilers "${COMPILERS}")
foreach(compiler IN LISTS compilers)
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${header}" name)
    set(source "${WORK_DIR}/${name}.cpp")
    file(WRITE "${source}" "#include <${header}>\n")
    execute_process(COMMAND "${compiler}" -std=c++17 -fsyntax-only -Wfatal-errors -I "${INCLUDE_DIR}" "${source}"
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
    string(REGEX MATCH "error: [^\n]*" first_error "${errors}")
    if(status EQUAL 0 OR NOT first_error MATCHES "need C\\+\\+20")
      message(FATAL_ERROR "${compiler} on ${header} below C++20 (status ${status}):\n${errors}")
    endif()
  endforeach()
endforeach()
