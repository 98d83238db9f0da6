# SPDX-License-Identifier: MIT
# Read by cpack: the time that goes into the package's archives. The caller's
# SOURCE_DATE_EPOCH wins; without one it is the time of the last commit, and
# outside a git checkout the time of the release in doc/changelog.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -c safe.directory=* -C "${CPACK_VELMORA_SOURCE_DIR}"
    log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_failed ERROR_QUIET)
  if(git_failed OR commit_time STREQUAL "")
    set(commit_time 1797897600)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
endif()
