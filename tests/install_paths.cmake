# SPDX-License-Identifier: MIT
# The install's refusal of a path its record cannot keep, and the removal's
# keeping of what no install made, as any user, in the folder SCRATCH,
# without writing the build folder's own record or manifest:
#
#   cmake -DBUILD=FOLDER -DSCRATCH=FOLDER -P install_paths.cmake
#
# The install from BUILD, with a DESTDIR below SCRATCH holding ";", "[",
# "]", "\" or a line feed, must fail naming the character, with nothing
# made. The removal, a copy of BUILD's remove_install.cmake beside a record
# of files and folders below a prefix that holds a space, "*", "?" and "$",
# must remove those files and the folder left empty, and keep a file
# planted in an installed folder, naming that folder. Each failure is
# said; the script fails at the end if any was.
set(failures 0)
function(fail)
  string(CONCAT text ${ARGN})
  message(SEND_ERROR "${text}")
  math(EXPR failures "${failures} + 1")
  set(failures ${failures} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
foreach(character IN ITEMS ";" "[" "]" "\\" "\n")
  set(named "\"${character}\"")
  if(character STREQUAL "\n")
    set(named "a line feed")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${SCRATCH}/tree${character}top"
    ${CMAKE_COMMAND} --install "${BUILD}" --prefix /usr WORKING_DIRECTORY "${SCRATCH}"
    RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  # CMake wraps what it says at spaces.
  string(REGEX REPLACE "[ \n]+" " " said "${said}")
  execute_process(COMMAND ls -A "${SCRATCH}" OUTPUT_VARIABLE made)
  string(FIND "${said}" "holds ${named}, which" at)
  if(NOT failed OR at LESS 0 OR NOT made STREQUAL "")
    fail("the install to a DESTDIR holding ${named} was not refused, naming it, with nothing "
      "made (it said: ${said})")
  endif()
  file(REMOVE_RECURSE "${SCRATCH}")
  file(MAKE_DIRECTORY "${SCRATCH}")
endforeach()

set(prefix "${SCRATCH}/a b*?$x")
file(MAKE_DIRECTORY "${prefix}/games" "${prefix}/share")
file(TOUCH "${prefix}/games/velmora" "${prefix}/share/velmora.6" "${prefix}/share/mine")
file(COPY "${BUILD}/remove_install.cmake" DESTINATION "${SCRATCH}")
file(WRITE "${SCRATCH}/install_record.txt" "file ${prefix}/games/velmora
file ${prefix}/share/velmora.6
folder ${prefix}
folder ${prefix}/games
folder ${prefix}/share
")
execute_process(COMMAND ${CMAKE_COMMAND} -P "${SCRATCH}/remove_install.cmake"
  RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
string(FIND "${said}" "${prefix}/share (Directory not empty)" named)
if(failed OR named LESS 0)
  fail("the removal failed or did not name ${prefix}/share (it said: ${said})")
endif()
foreach(path IN ITEMS "${prefix}/games" "${prefix}/share/velmora.6" "${SCRATCH}/install_record.txt")
  if(EXISTS "${path}")
    fail("the removal left ${path}")
  endif()
endforeach()
if(NOT EXISTS "${prefix}/share/mine")
  fail("the removal took ${prefix}/share/mine, which no install made")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failed")
endif()
