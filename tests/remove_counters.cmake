# SPDX-License-Identifier: MIT
# Removes gcov's counters (.gcda files) below `folder`, and the last coverage
# report (the file `report`), so that a coverage run counts only what its own
# tests execute and shows only its own report.
file(GLOB_RECURSE counters "${folder}/*.gcda")
if(counters)
  file(REMOVE ${counters})
endif()
file(REMOVE "${report}")
