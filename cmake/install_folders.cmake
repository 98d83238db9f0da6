# SPDX-License-Identifier: MIT
# Run by the install before it installs anything, with
# velmora_install_destinations, the folders it puts files in (below
# CMAKE_INSTALL_PREFIX, or absolute), and velmora_folder_permissions, the mode
# that a folder it makes gets.
#
# Each folder on the way to a destination that does not exist yet is made
# here and given that mode outright, whatever the umask: mkdir takes the
# umask off the mode it is asked for, so that under umask 077 the folders
# would be readable by their owner alone. A folder that exists already, such
# as Debian's /usr/local/games, keeps its own mode.
#
# The folders made are left in velmora_made_folders, deepest first and, as
# the install's manifest names its files, without DESTDIR, for the install to
# add to its manifest after the files: the manifest then lists everything the
# install made, in an order that `rm -d` can remove it in. DESTDIR and the
# folders above it, when the install makes them, get the mode too (DESTDIR
# is the top of a package's tree), but are not in the manifest.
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
      list(PREPEND velmora_made_folders "${folder}")
    endif()
  endforeach()
endforeach()
