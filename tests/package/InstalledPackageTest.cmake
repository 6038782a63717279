# Installs the build into a fresh prefix, then builds a program on it with
# each compiler given, through the link line pkg-config gives alone, with
# warnings as errors, and runs it: every check must pass.
#
#   cmake -D BUILD_DIR=... -D WORK_DIR=... -D SOURCE=... -DCOMPILERS=g++,clang++
#         -D PKG_CONFIG=... -D EXPECTED=... [-D PACKAGE=tov_blocked_data]
#         -P InstalledPackageTest.cmake
# PACKAGE is the pkg-config package the program builds on: tov_runner unless
# given.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "installing ${BUILD_DIR} into ${prefix} failed: ${status}")
endif()

if(NOT PACKAGE)
  set(PACKAGE tov_runner)
endif()
file(GLOB_RECURSE pc_files "${prefix}/${PACKAGE}.pc")
if(NOT pc_files)
  message(FATAL_ERROR "no ${PACKAGE}.pc was installed under ${prefix}")
endif()
get_filename_component(pc_dir "${pc_files}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs ${PACKAGE}
                OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know ${PACKAGE}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")

string(REPLACE "," ";" compilers "${COMPILERS}")
foreach(compiler IN LISTS compilers)
  get_filename_component(name "${compiler}" NAME)
  set(program "${WORK_DIR}/every_public_function_${name}")
  execute_process(
    COMMAND "${compiler}" -std=c++20 -Wall -Wextra -Wpedantic -Werror "${SOURCE}" ${flags}
            -o "${program}"
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name} could not build on the installed package:\n${errors}")
  endif()
  string(REPLACE "," ";" environment "${ENVIRONMENT}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${environment} "${program}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT EXPECTED_STATUS)
    set(EXPECTED_STATUS 0)
  endif()
  set(missing "")
  string(REPLACE "|" ";" texts "${EXPECTED}")
  foreach(text IN LISTS texts)
    string(FIND "${output}" "${text}" found)
    if(found EQUAL -1)
      list(APPEND missing "${text}")
    endif()
  endforeach()
  if(NOT status EQUAL EXPECTED_STATUS OR missing)
    message(FATAL_ERROR "the program ${name} built ended with ${status} "
                        "(${EXPECTED_STATUS} expected), lacking [${missing}]:\n${output}${errors}")
  endif()
  message(STATUS "${name}: ${EXPECTED}")
endforeach()
