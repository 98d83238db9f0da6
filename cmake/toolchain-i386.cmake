# SPDX-License-Identifier: MIT
# A 32-bit, little-endian machine: i386, with Debian's i686-linux-gnu
# toolchain, run under qemu-i386.
set(VELMORA_CROSS_TRIPLE i686-linux-gnu)
set(VELMORA_CROSS_PROCESSOR i686)
set(VELMORA_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross_toolchain.cmake)
