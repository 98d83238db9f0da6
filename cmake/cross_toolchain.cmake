# SPDX-License-Identifier: MIT
# What every cross build shares, for the toolchain files that set
# VELMORA_CROSS_TRIPLE (the prefix of Debian's cross compilers, such as
# s390x-linux-gnu), VELMORA_CROSS_PROCESSOR and VELMORA_CROSS_QEMU (the
# qemu-user program that runs what is built). qemu finds the target's
# libraries below the cross toolchain's own root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${VELMORA_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${VELMORA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VELMORA_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_CROSS_QEMU} -L /usr/${VELMORA_CROSS_TRIPLE})
