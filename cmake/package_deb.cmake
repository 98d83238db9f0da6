# SPDX-License-Identifier: MIT
# Makes velmora's Debian package, velmora_VERSION_ARCH.deb in the build folder
# velmora_build_dir, from the install of that build (the deb target runs it,
# with velmora_source_dir and velmora_version set too).
#
# The package holds the files of the install under the prefix /usr,
# stripped, with the modes the install gives them outright (CMakeLists.txt
# names them), installed into a folder that does not exist, so that the
# install makes every folder of the package itself. dpkg-deb, as Debian's own tools use it, packs that tree
# with root as the owner of everything, in the order of the files' names,
# with every time SOURCE_DATE_EPOCH: every build of one commit gives the same
# bytes, whatever the umask, the user or the order of a folder's entries.

# A Debian package without dpkg-shlibdeps would lack its Depends: refuse to
# build one.
find_program(dpkg_shlibdeps dpkg-shlibdeps)
if(NOT dpkg_shlibdeps)
  message(FATAL_ERROR "dpkg-shlibdeps is not installed (it is in dpkg-dev): "
    "without it the package would not say what it depends on")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/package_time.cmake)

# The folders of a package built as Debian builds one: debian/control names
# the package for dpkg-shlibdeps, and debian/velmora holds the package's
# tree, with its control files in DEBIAN.
set(work "${velmora_build_dir}/package")
set(tree "${work}/debian/velmora")
file(REMOVE_RECURSE "${work}")
# The install writes its manifest as install_manifest_velmora.txt, and so
# leaves alone the one of a plain `cmake --install`, which may be root's.
set(ENV{DESTDIR} "${tree}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${velmora_build_dir}"
  --prefix /usr --strip --component velmora
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
unset(ENV{DESTDIR})
# DEBIAN, where dpkg-shlibdeps looks for the top of the package's tree too,
# with the modes dpkg-deb asks of it and of the control files in it.
file(MAKE_DIRECTORY "${tree}/DEBIAN")
file(CHMOD "${tree}/DEBIAN" PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

file(WRITE "${work}/debian/control" "Source: velmora\n\nPackage: velmora\nArchitecture: any\n")
execute_process(COMMAND "${dpkg_shlibdeps}" -O -edebian/velmora/usr/games/velmora
  WORKING_DIRECTORY "${work}"
  OUTPUT_VARIABLE substitutions OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
if(NOT substitutions MATCHES "(^|\n)shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps gave no Depends: ${substitutions}")
endif()
set(depends "${CMAKE_MATCH_2}")
execute_process(COMMAND dpkg --print-architecture
  OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)

# Installed-Size as dpkg-gencontrol counts it: each file's size in KiB,
# rounded up, and 1 for each folder. The md5sums of the files, by name.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/*")
file(GLOB_RECURSE everything LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
list(FILTER files EXCLUDE REGEX "^DEBIAN/")
list(FILTER everything EXCLUDE REGEX "^DEBIAN(/|$)")
list(SORT files)
set(installed_size 0)
set(md5sums "")
foreach(file IN LISTS files)
  file(SIZE "${tree}/${file}" size)
  math(EXPR installed_size "${installed_size} + (${size} + 1023) / 1024")
  file(MD5 "${tree}/${file}" md5)
  string(APPEND md5sums "${md5}  ${file}\n")
endforeach()
list(LENGTH everything entries)
list(LENGTH files file_count)
math(EXPR installed_size "${installed_size} + ${entries} - ${file_count}")

set(control [[
Package: velmora
Version: @velmora_version@
Architecture: @architecture@
Maintainer: velmora developers <velmora-devel@lists.velmora.invalid>
Installed-Size: @installed_size@
Depends: @depends@
Section: games
Priority: optional
Description: terminal game that drills writing decimal numbers in binary
 You type an upward limit; velmora then asks for numbers below it, one at a
 time, in binary, tells you whether each answer was right and shows the right
 binary form, until you type a stop word.
]])
string(CONFIGURE "${control}" control @ONLY)
file(WRITE "${tree}/DEBIAN/control" "${control}")
file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")
file(CHMOD "${tree}/DEBIAN/control" "${tree}/DEBIAN/md5sums" PERMISSIONS
  OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Every time in the tree is SOURCE_DATE_EPOCH, the files' too (dpkg-deb would
# only bring a later one down to it).
file(GLOB_RECURSE everything LIST_DIRECTORIES true "${tree}/*")
execute_process(COMMAND touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH}
  "${tree}" ${everything}
  COMMAND_ERROR_IS_FATAL ANY)
# The compressor and its settings named, so that neither dpkg-deb's defaults
# nor its environment (DPKG_DEB_COMPRESSOR_TYPE, DPKG_DEB_THREADS_MAX...) nor
# the number of CPUs choose them.
execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -z6 --threads-max=1
  --build "${tree}" "${velmora_build_dir}/velmora_${velmora_version}_${architecture}.deb"
  COMMAND_ERROR_IS_FATAL ANY)
