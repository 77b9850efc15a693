# Writes OUT, the one source file that holds the version and the commit the program is built
# from (cmake -DSOURCE_DIR=... -DOUT=... -DVERSION=... -P scripts/version.cmake, at every build).
# The file is rewritten only when its text changes, so a build of the same commit compiles
# nothing again and no other file depends on the commit.
set(commit "")
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --show-toplevel
                OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
# Only the source folder's own checkout counts, never one it happens to lie in.
if(rc EQUAL 0)
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${SOURCE_DIR}" src)
  if(top STREQUAL src)
    execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0)
      set(commit "")
    endif()
  endif()
endif()
if(commit STREQUAL "")
  set(what "built outside git, commit unknown")
elseif(commit MATCHES "^(.*)-dirty$")
  set(what "commit ${CMAKE_MATCH_1} with changes not committed")
else()
  set(what "commit ${commit}")
endif()
set(text "// Made at build time by scripts/version.cmake.
#include \"platform/version.h\"

namespace platform {

const char* versionText() { return \"${VERSION} (${what})\"; }

}  // namespace platform
")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
