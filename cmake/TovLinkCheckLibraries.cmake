# tov_link_check_libraries(TARGET LIBRARY...)
#
# Links each static LIBRARY into TARGET whole. A check registers by being
# linked in, but the linker takes from a static library only the object
# files the program names, and nothing names a check: without this, the
# checks of a file the program otherwise leaves alone never run. Linked
# privately; TARGET is the executable that runs the checks.
function(tov_link_check_libraries target)
  foreach(library IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  endforeach()
endfunction()
