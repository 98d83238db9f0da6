# SPDX-License-Identifier: MIT
# Removes what the installs of this build folder made, as its
# install_record.txt names it (see install_folders.cmake), from the build
# folder, where the configuration copies this script:
#
#   sudo cmake -P BUILD/remove_install.cmake
#
# It removes each file recorded, then each folder recorded, deepest first,
# when it is empty: a folder that has gained other files since is left, and
# named. Then the record and the install's manifest go, so that the next
# install starts a record of its own. Nothing but what is recorded is
# removed; run as root, it reads the record whatever the umask it was made
# under.
set(record "${CMAKE_CURRENT_LIST_DIR}/install_record.txt")
if(NOT EXISTS "${record}")
  message(FATAL_ERROR "Nothing to remove: ${record} does not exist (no install from this build "
    "folder, or it was removed already)")
endif()
file(STRINGS "${record}" lines)
set(folders "")
foreach(line IN LISTS lines)
  if(line MATCHES "^file (/.*)$")
    if(EXISTS "${CMAKE_MATCH_1}" OR IS_SYMLINK "${CMAKE_MATCH_1}")
      file(REMOVE "${CMAKE_MATCH_1}")
    endif()
  elseif(line MATCHES "^folder (/.*)$")
    list(APPEND folders "${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "${record}: a line this script cannot read: ${line}")
  endif()
endforeach()
# A folder's path is longer than any folder's above it: longest first is
# deepest first.
set(by_length "")
foreach(folder IN LISTS folders)
  string(LENGTH "${folder}" length)
  math(EXPR key "100000 - ${length}")
  list(APPEND by_length "${key}:${folder}")
endforeach()
list(SORT by_length COMPARE NATURAL)
set(left "")
foreach(entry IN LISTS by_length)
  string(REGEX REPLACE "^[0-9]+:" "" folder "${entry}")
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(GLOB inside LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(inside)
      list(APPEND left "${folder}")
    else()
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
file(REMOVE "${record}" "${CMAKE_CURRENT_LIST_DIR}/install_manifest.txt")
if(left)
  list(JOIN left "\n  " left)
  message(WARNING "Left, as they hold files that no install of this build made:\n  ${left}")
endif()
