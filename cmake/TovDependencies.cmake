# Finding what a build needs at configure time, with a message that names
# the Debian package to install when it is missing: a build never starts
# without what it will need.

# find_package(NAME ARGS...) that stops with the package to install.
macro(tov_require_package name debian_package)
  find_package(${name} ${ARGN})
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "${name} was not found: install the Debian package ${debian_package}")
  endif()
endmacro()

# find_program(VARIABLE NAME) that stops with the package to install.
function(tov_require_program variable name debian_package)
  find_program(${variable} ${name})
  if(NOT ${variable})
    message(FATAL_ERROR "${name} was not found: install the Debian package ${debian_package}")
  endif()
endfunction()

# GCC's libbacktrace, which stack traces read debug information with, and
# its header. Both live in GCC's own library folder, which the compiler
# reports to CMake among its implicit link directories (clang++ reports the
# folder of the GCC installation it uses); no compiler is run by name.
function(tov_find_gcc_backtrace)
  set(gcc_folders "")
  foreach(folder IN LISTS CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    if(folder MATCHES "/gcc/")
      list(APPEND gcc_folders "${folder}")
    endif()
  endforeach()
  find_library(TOV_BACKTRACE_LIBRARY NAMES libbacktrace.a PATHS ${gcc_folders} NO_DEFAULT_PATH)
  find_file(TOV_BACKTRACE_HEADER backtrace.h PATHS ${gcc_folders} PATH_SUFFIXES include
            NO_DEFAULT_PATH)
  if(NOT TOV_BACKTRACE_LIBRARY OR NOT TOV_BACKTRACE_HEADER)
    message(FATAL_ERROR "GCC's libbacktrace was not found in the compiler's folders "
                        "(${gcc_folders}): install the Debian package libgcc-12-dev")
  endif()
endfunction()
