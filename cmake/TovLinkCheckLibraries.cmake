# tov_link_check_libraries(TARGET LIBRARY...)
#
# Links each static LIBRARY into TARGET whole. A check registers by being
# linked in, but the linker takes from a static library only the object
# files the program names, and nothing names a check: without this, the
# checks of a file the program otherwise leaves alone never run. TARGET is
# the executable that runs the checks; each LIBRARY is a target. The library
# may also be linked the ordinary way, by TARGET before this call or through
# another library: it is linked whole wherever it stands on TARGET's link
# line, and once.
function(tov_link_check_libraries target)
  get_target_property(linked ${target} LINK_LIBRARIES)
  foreach(library IN LISTS ARGN)
    if(NOT library IN_LIST linked)
      target_link_libraries(${target} PRIVATE ${library})
    endif()
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${library} WHOLE_ARCHIVE)
  endforeach()
endfunction()
