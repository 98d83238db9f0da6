# SPDX-License-Identifier: MIT
# Removes what the installs of this build folder made, as its
# install_record.txt names it (see install_folders.cmake), from the build
# folder, where the configuration copies this script:
#
#   sudo cmake -P BUILD/remove_install.cmake
#
# It removes each file recorded, then each folder recorded that is empty,
# the last made first (deepest first), with rmdir, which removes an empty
# folder and nothing else: a folder that holds anything no install of this
# build made is left, and named, with what rmdir said. No path is read as a
# pattern, and no folder is removed with what is in it. A file it cannot
# remove stops it, naming the file, with the record kept. Then the record
# and the manifest of a whole install go, so that the next install starts a
# record of its own (the manifest of an install of one component,
# install_manifest_COMPONENT.txt, stays). Run as root, it reads the record whatever the umask it was made
# under.
set(record "${CMAKE_CURRENT_LIST_DIR}/install_record.txt")
if(NOT EXISTS "${record}")
  message(FATAL_ERROR "Nothing to remove: ${record} does not exist (no install from this build "
    "folder, or it was removed already)")
endif()
# The install refuses a path that holds ";", "[", "]", "\" or a line feed,
# so that each line is an item of this list.
file(READ "${record}" text)
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(folders "")
foreach(line IN LISTS lines)
  if(line MATCHES "^file (/.*)$")
    set(file "${CMAKE_MATCH_1}")
    if(IS_SYMLINK "${file}" OR (EXISTS "${file}" AND NOT IS_DIRECTORY "${file}"))
      file(REMOVE "${file}")
      if(IS_SYMLINK "${file}" OR EXISTS "${file}")
        message(FATAL_ERROR "Nothing more was removed: ${file} could not be removed (run this as "
          "the user who installed it). ${record} is kept.")
      endif()
    endif()
  elseif(line MATCHES "^folder (/.*)$")
    list(PREPEND folders "${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "${record}: a line this script cannot read: ${line}")
  endif()
endforeach()
# The folders, the last made first: each was made after the one it is in.
set(left "")
foreach(folder IN LISTS folders)
  if(IS_SYMLINK "${folder}" OR NOT IS_DIRECTORY "${folder}")
    continue()
  endif()
  execute_process(COMMAND rmdir -- "${folder}" RESULT_VARIABLE failed ERROR_VARIABLE reason
    ERROR_STRIP_TRAILING_WHITESPACE)
  if(failed)
    # rmdir's message ends in the system's reason, which holds no colon.
    string(REGEX REPLACE "^.*: " "" reason "${reason}")
    list(APPEND left "${folder} (${reason})")
  endif()
endforeach()
file(REMOVE "${record}" "${CMAKE_CURRENT_LIST_DIR}/install_manifest.txt")
if(NOT left STREQUAL "")
  list(JOIN left "\n  " left)
  message(WARNING "Left, as rmdir did not remove them (a folder that holds what no install of "
    "this build made is not empty):\n  ${left}")
endif()
