# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix-threads
# compilers of g++-mingw-w64-x86-64-posix, for std::thread), linked
# statically so that the .exe needs no DLL beside it. Programs built here
# run on this machine under wine, which the build uses to compile the
# default book and ctest to run the tests:
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SORRELGRANGE_TARGET_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# zlib (libz-mingw-w64-dev, for gzip-compressed PGN) linked in, not its DLL.
set(ZLIB_USE_STATIC_LIBS ON)

# wine from Debian's wine package (wine64 for a 64-bit program).
find_program(SORRELGRANGE_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(SORRELGRANGE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SORRELGRANGE_WINE})
endif()
