# SPDX-License-Identifier: MIT
# Run by the install before it installs anything, with
# velmora_install_destinations, the folders it puts files in (below
# CMAKE_INSTALL_PREFIX, or absolute), velmora_folder_permissions, the mode
# that a folder it makes gets, and velmora_install_record, the file in the
# build folder that keeps what the installs made for their removal.
#
# Each folder on the way to a destination that does not exist yet is made
# here and given that mode outright, whatever the umask: mkdir takes the
# umask off the mode it is asked for, so that under umask 077 the folders
# would be readable by their owner alone. A folder that exists already, such
# as Debian's /usr/local/games, keeps its own mode. DESTDIR and the folders
# above it, when the install makes them, get the mode too (DESTDIR is the
# top of a package's tree).
#
# The folders made are left in velmora_made_folders, without DESTDIR, for
# velmora_record_install(), which the install calls last.
set(velmora_made_folders "")
set(destdir "$ENV{DESTDIR}")
if(NOT destdir STREQUAL "")
  cmake_path(ABSOLUTE_PATH destdir NORMALIZE)
  string(REGEX REPLACE "/$" "" destdir "${destdir}")
endif()
foreach(destination IN LISTS velmora_install_destinations)
  if(IS_ABSOLUTE "${destination}")
    set(folder "${destdir}${destination}")
  else()
    set(folder "${destdir}${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  cmake_path(ABSOLUTE_PATH folder NORMALIZE)
  set(missing "")
  while(NOT EXISTS "${folder}")
    list(PREPEND missing "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
  # From the top down, so that each is made in a folder that exists.
  foreach(folder IN LISTS missing)
    file(MAKE_DIRECTORY "${folder}")
    file(CHMOD "${folder}" PERMISSIONS ${velmora_folder_permissions})
    string(FIND "${folder}" "${destdir}/" below_destdir)
    if(below_destdir EQUAL 0)
      string(LENGTH "${destdir}" length)
      string(SUBSTRING "${folder}" ${length} -1 folder)
      list(APPEND velmora_made_folders "${folder}")
    endif()
  endforeach()
endforeach()

# Adds the files of this install (its manifest's) and the folders it made to
# velmora_install_record, a line "file PATH" or "folder PATH" each, keeping
# what the installs before it recorded: after a second install, which makes
# no folder, the record still names those the first one made, and after an
# install to another prefix, the files of both. The record is rw-r--r--
# whatever the umask. An install under DESTDIR, a package's tree, which is
# removed as a whole, records nothing.
function(velmora_record_install)
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
  endif()
  set(lines "")
  if(EXISTS "${velmora_install_record}")
    file(STRINGS "${velmora_install_record}" lines)
  endif()
  foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    list(APPEND lines "file ${path}")
  endforeach()
  foreach(path IN LISTS velmora_made_folders)
    list(APPEND lines "folder ${path}")
  endforeach()
  list(REMOVE_DUPLICATES lines)
  list(JOIN lines "\n" text)
  file(WRITE "${velmora_install_record}" "${text}\n")
  file(CHMOD "${velmora_install_record}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
