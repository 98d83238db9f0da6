# SPDX-License-Identifier: MIT
# Removes gcov's counters (.gcda files) below `folder`, so that a coverage
# run counts only what its own tests execute.
file(GLOB_RECURSE counters "${folder}/*.gcda")
if(counters)
  file(REMOVE ${counters})
endif()
