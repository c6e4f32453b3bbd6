# Cross-build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686).
# The posix thread model variant of the compiler is used: it provides
# std::thread and std::mutex, which the test suite needs.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
#
# The built programs run under Wine (set as the cross-compiling emulator, so
# CMake and CTest can run them too). They load the compiler's run-time DLLs
# (libstdc++-6.dll, libgcc_s_dw2-1.dll, libwinpthread-1.dll), one copy shared
# by Tarnwick.dll and its host so that exceptions and the heap cross the DLL
# boundary; put their directories on WINEPATH, e.g.
#   i686-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TARNWICK_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNWICK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNWICK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNWICK_MINGW_TRIPLET}-windres)

# Floating point in SSE2 registers, as 64-bit builds and 32-bit Windows
# compilers do by default: the x87 unit's 80-bit intermediates would round
# differently and break results that must be the same on every platform.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_FIND_ROOT_PATH /usr/${TARNWICK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages built for the target (GoogleTest) may live in any prefix named by
# CMAKE_PREFIX_PATH.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

find_program(TARNWICK_WINE NAMES wine)
if(TARNWICK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNWICK_WINE})
endif()

