# SPDX-License-Identifier: MIT
# Run by cpack on each package it has made, before copying it to the build
# folder.
#
# cpack gives the members of a Debian package's ar archive (debian-binary,
# control.tar.gz, data.tar.gz) the modes of the files it wrote them from,
# which are what the builder's umask left: rw-rw-r-- under umask 002. Each
# member's mode becomes rw-r--r--, as dpkg-deb writes it, so that the
# package's bytes do not depend on the umask.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" size)
  # After the archive's magic "!<arch>\n", each member is a 60-byte header
  # (name 16, date 12, owner 6, group 6, mode 8, size 10, "`\n") and its
  # contents, padded to an even length.
  set(header_at 8)
  while(header_at LESS size)
    file(READ "${package}" header OFFSET ${header_at} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(SUBSTRING "${header}" 58 2 end)
    string(STRIP "${member_size}" member_size)
    if(NOT end STREQUAL "`\n" OR NOT mode MATCHES "^100[0-7][0-7][0-7]  $"
        OR NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${header_at}")
    endif()
    math(EXPR mode_at "${header_at} + 40")
    execute_process(COMMAND printf "100644  "
      COMMAND dd "of=${package}" bs=1 seek=${mode_at} conv=notrunc status=none
      COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR header_at "${header_at} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
