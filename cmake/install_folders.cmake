# SPDX-License-Identifier: MIT
# The install's own steps around CMake's copies, for its removal: before
# them, this script, the refusal of a path the record cannot keep and the
# folders the install makes; after them, velmora_record_install(), the
# record. Run by the install before it copies anything, with velmora_games_dir,
# velmora_manual_dir and velmora_doc_dir, the folders it puts files in
# (below CMAKE_INSTALL_PREFIX, or absolute), velmora_folder_permissions, the
# mode that a folder it makes gets, and velmora_build_folder, where the
# install's manifest and install_record.txt, which keeps what the installs
# made for their removal, are written.
#
# The install is refused, before anything is copied or made, when the path
# of a folder it puts files in (with DESTDIR and the prefix, which arrive
# with the install) holds a character that the manifest or the record cannot
# keep whole:
# - ";", at which CMake's lists split: the list of the files installed, from
#   which CMake writes its manifest and this script the record, would split
#   the path in two;
# - "[" and "]", inside which CMake's lists do not split: a path holding a
#   lone "[" would run into the next one in that list;
# - "\", which CMake's file commands take for "/" (and which, last in a
#   list's item, makes the ";" after it part of the item);
# - a line feed, which ends a path in the manifest and in the record.
# The install is refused as well when the manifest or the record is there
# and this user cannot write it (or, when it is not there, the build
# folder), naming it and its owner: after a root install, a user's own
# install from the same build folder would copy its files, then fail to
# record them.
#
# Each folder on the way to a destination that does not exist yet is made
# here, from the top down, and given that mode outright, whatever the umask:
# mkdir takes the umask off the mode it is asked for, so that under umask
# 077 the folders would be readable by their owner alone. A folder that
# exists already, such as Debian's /usr/local/games, keeps its own mode.
# DESTDIR and the folders above it, when the install makes them, get the
# mode too (DESTDIR is the top of a package's tree). The path is walked as
# it is written, as the install's copies take it: a folder reached through
# ".." is made where the system finds it, and "a" of "a/../b" is made (and
# recorded) too.
#
# The folders made are left in velmora_made_folders, in the order they were
# made, for velmora_record_install(), which the install calls last.
set(destdir "$ENV{DESTDIR}")
if(NOT destdir STREQUAL "")
  cmake_path(ABSOLUTE_PATH destdir)
endif()
set(destinations "")
foreach(destination IN ITEMS "${velmora_games_dir}" "${velmora_manual_dir}" "${velmora_doc_dir}")
  if(NOT IS_ABSOLUTE "${destination}")
    set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  set(destination "${destdir}${destination}")
  foreach(character IN ITEMS ";" "[" "]" "\\" "\n")
    string(FIND "${destination}" "${character}" at)
    if(at GREATER_EQUAL 0)
      if(character STREQUAL "\n")
        set(character "a line feed")
      else()
        set(character "\"${character}\"")
      endif()
      message(FATAL_ERROR "Nothing was installed: the folder ${destination} holds ${character}, "
        "which the install's manifest and its record, kept for its removal, cannot keep whole "
        "(see cmake/install_folders.cmake). Choose a prefix (and DESTDIR) without it.")
    endif()
  endforeach()
  list(APPEND destinations "${destination}")
endforeach()

# The files the install writes in the build folder: the record, which an
# install under DESTDIR does not write, and the manifest, as CMake names it.
set(written "")
if(destdir STREQUAL "")
  list(APPEND written "${velmora_build_folder}/install_record.txt")
endif()
if(CMAKE_INSTALL_COMPONENT)
  list(APPEND written "${velmora_build_folder}/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
else()
  list(APPEND written "${velmora_build_folder}/install_manifest.txt")
endif()
foreach(file IN LISTS written)
  # With test, as EXISTS takes a file this user cannot read for none.
  execute_process(COMMAND test -e "${file}" RESULT_VARIABLE absent)
  if(absent)
    set(checked "${velmora_build_folder}")
    set(what "the build folder ${checked}, where the install writes ${file}")
    set(instead "Install from a build folder of your own.")
  else()
    set(checked "${file}")
    set(what "${file}, which the install writes")
    string(CONCAT instead "Remove that install first (as its owner: cmake -P "
      "${velmora_build_folder}/remove_install.cmake), or install from a build folder of your own.")
  endif()
  execute_process(COMMAND test -w "${checked}" RESULT_VARIABLE not_writable)
  if(not_writable)
    execute_process(COMMAND stat -c %U -- "${checked}" OUTPUT_VARIABLE owner
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    message(FATAL_ERROR "Nothing was installed: this user cannot write ${what}, and it is "
      "${owner}'s. ${instead}")
  endif()
endforeach()

set(velmora_made_folders "")
foreach(destination IN LISTS destinations)
  # From the top down, so that each is made in a folder that exists.
  string(REPLACE "/" ";" names "${destination}")
  set(folder "")
  set(above "")
  foreach(name IN LISTS names)
    set(folder "${above}${name}")
    set(above "${folder}/")
    if(name STREQUAL "" OR name STREQUAL "." OR name STREQUAL ".." OR IS_DIRECTORY "${folder}")
      continue()
    endif()
    file(MAKE_DIRECTORY "${folder}")
    file(CHMOD "${folder}" PERMISSIONS ${velmora_folder_permissions})
    list(APPEND velmora_made_folders "${folder}")
  endforeach()
endforeach()

# Adds the files of this install (its manifest's) and the folders it made to
# the record, a line "file PATH" or "folder PATH" each, in the order they
# were made, keeping what the installs before it recorded: after a second
# install, which makes no folder, the record still names those the first one
# made, and after an install to another prefix, the files of both. The
# record is rw-r--r-- whatever the umask. An install under DESTDIR, a
# package's tree, which is removed as a whole, records nothing.
function(velmora_record_install)
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
  endif()
  set(record "${velmora_build_folder}/install_record.txt")
  set(lines "")
  if(EXISTS "${record}")
    file(READ "${record}" text)
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
  endif()
  foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    list(APPEND lines "file ${path}")
  endforeach()
  foreach(path IN LISTS velmora_made_folders)
    list(APPEND lines "folder ${path}")
  endforeach()
  list(REMOVE_DUPLICATES lines)
  list(JOIN lines "\n" text)
  file(WRITE "${record}" "${text}\n")
  file(CHMOD "${record}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
