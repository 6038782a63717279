# Include directories that hold one folder of src/ each, so that a target
# sees "FOLDER/name.hpp" of the libraries it links and of no other: an
# include against the libraries' order does not compile.
#
# tov_include_root(TARGET SCOPE FOLDER) gives TARGET (and, for PUBLIC or
# INTERFACE, whatever links it) a directory whose only entry is a link
# FOLDER to src/FOLDER, as Bazel's virtual include directories do. Sources
# reached through the link are named src/FOLDER/... in failure reports and
# debug information, as when they are reached directly.
function(tov_include_root target scope folder)
  set(root "${PROJECT_BINARY_DIR}/include_roots/${folder}")
  if(NOT IS_SYMLINK "${root}/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "$<BUILD_INTERFACE:${root}>")
  # GCC applies the last map that matches, and a build folder inside the
  # source tree matches the project's own map too: that map is given first
  # here, and the compiler's line keeps only its first occurrence.
  target_compile_options(${target} ${scope}
    "$<BUILD_INTERFACE:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
    "$<BUILD_INTERFACE:-ffile-prefix-map=${root}/=src/>")
endfunction()
