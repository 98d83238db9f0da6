# SPDX-License-Identifier: MIT
# A 64-bit, big-endian machine: s390x, with Debian's s390x-linux-gnu
# toolchain, run under qemu-s390x.
set(VELMORA_CROSS_TRIPLE s390x-linux-gnu)
set(VELMORA_CROSS_PROCESSOR s390x)
set(VELMORA_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross_toolchain.cmake)
