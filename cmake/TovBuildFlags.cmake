# The flags every target of this build compiles and links with, as the
# interface library tov_build_flags: each library and program of the tree
# links it, and no flag is set for the whole directory tree. Nothing of it
# is installed: a program on the installed runner chooses its own flags.
add_library(tov_build_flags INTERFACE)

# Designated initializers leave members to their default initializers on
# purpose, which GCC 12's missing-field-initializers check cannot tell apart.
# Failure reports and stack traces name sources relative to the project root,
# whatever directory the build ran in.
target_compile_options(tov_build_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Werror=return-type
  -Wno-missing-field-initializers
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")

# Clang records the build directory as the compilation directory, which the
# map above turns into a relative prefix that debug readers would put before
# every source path.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(tov_build_flags INTERFACE -fdebug-compilation-dir=.)
endif()

# Hardened as Debian builds its packages: stack protector, fortified libc
# calls where optimisation lets the compiler see buffer sizes, format
# checks, position-independent executables, and full RELRO with immediate
# binding. The sanitizer and fuzz builds leave out the fortified calls,
# which hide the errors the sanitizers look for.
target_compile_options(tov_build_flags INTERFACE
  -fstack-protector-strong -Wformat -Werror=format-security)
if(NOT TOV_SANITIZE AND NOT TOV_TSAN AND NOT TOV_FUZZ)
  target_compile_definitions(tov_build_flags INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
target_link_options(tov_build_flags INTERFACE -Wl,-z,relro,-z,now)

if(TOV_SANITIZE)
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
                 -fno-omit-frame-pointer)
  target_compile_options(tov_build_flags INTERFACE ${sanitizers})
  target_link_options(tov_build_flags INTERFACE ${sanitizers})
endif()
if(TOV_FUZZ)
  target_compile_options(tov_build_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_link_options(tov_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(TOV_TSAN)
  target_compile_options(tov_build_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(tov_build_flags INTERFACE -fsanitize=thread)
endif()
