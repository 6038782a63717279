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
