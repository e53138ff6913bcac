# Cross build for 64-bit ARM Linux (Raspberry Pi OS 64-bit, Android GUIs that
# start UCI engines, ARM servers) with Debian's g++-aarch64-linux-gnu,
# linked statically so that the engine runs where glibc is absent (its .deb
# has the same programs linked dynamically, as Debian's own are). Programs
# built here run on this machine under qemu-aarch64 (Debian's qemu-user),
# which the build uses to compile the default book and ctest to run the
# tests:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SORRELGRANGE_TARGET_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static programs (CMakeLists.txt links them with -static); the Debian
# package gets dynamically linked copies of them, for Debian's arm64.
set(SORRELGRANGE_STATIC_PROGRAMS ON)

find_program(SORRELGRANGE_QEMU NAMES qemu-aarch64-static qemu-aarch64 NO_CMAKE_FIND_ROOT_PATH)
if(SORRELGRANGE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SORRELGRANGE_QEMU})
endif()
