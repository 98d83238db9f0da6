# SPDX-License-Identifier: MIT
# The time that goes into the package, in SOURCE_DATE_EPOCH, for the sources
# in the folder velmora_source_dir: every build of one commit gives the same
# bytes.
#
# The caller's SOURCE_DATE_EPOCH wins. Without one it is the time of the last
# commit when the sources are the top of a git checkout of their own, and
# otherwise (a release tarball, unpacked perhaps inside a packager's own
# repository) the date of the latest entry in doc/changelog.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(package_time "")
  execute_process(COMMAND git -c safe.directory=* -C "${velmora_source_dir}"
    rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_failed ERROR_QUIET)
  file(REAL_PATH "${velmora_source_dir}" sources)
  if(NOT git_failed AND EXISTS "${top}")
    file(REAL_PATH "${top}" top)
  endif()
  if(NOT git_failed AND top STREQUAL sources)
    execute_process(COMMAND git -c safe.directory=* -C "${sources}" log -1 --format=%ct
      OUTPUT_VARIABLE package_time OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_failed ERROR_QUIET)
  endif()
  if(package_time STREQUAL "")
    execute_process(COMMAND dpkg-parsechangelog -l "${sources}/doc/changelog" -STimestamp
      OUTPUT_VARIABLE package_time OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${package_time})
endif()
