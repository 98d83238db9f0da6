# SPDX-License-Identifier: MIT
# The toolchain of every cross build, with Debian's cross compilers. The
# preset names the machine in two cache variables, and nothing else differs
# between the cross builds:
#   VELMORA_CROSS_TRIPLE  the prefix of the cross compilers (s390x-linux-gnu),
#                         whose first field is the processor
#   VELMORA_CROSS_QEMU    the qemu-user program that runs what is built
# qemu finds the target's libraries below the cross toolchain's own root.
foreach(setting VELMORA_CROSS_TRIPLE VELMORA_CROSS_QEMU)
  if(NOT ${setting})
    message(FATAL_ERROR "A cross build names its machine: ${setting} is not set")
  endif()
endforeach()
# CMake's checks of the compiler build in projects of their own, which see
# these only when passed on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
  VELMORA_CROSS_TRIPLE VELMORA_CROSS_QEMU)
set(CMAKE_SYSTEM_NAME Linux)
# The processor, as CMAKE_SYSTEM_PROCESSOR, is the triple's first field
# (i686, aarch64, arm, powerpc64le...), as GNU names it.
string(REGEX REPLACE "-.*" "" processor "${VELMORA_CROSS_TRIPLE}")
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${VELMORA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VELMORA_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_CROSS_QEMU} -L /usr/${VELMORA_CROSS_TRIPLE})
