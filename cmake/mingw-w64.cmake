# Cross-building for Windows with Debian's MinGW-w64 (GCC, POSIX threads). The target's processor
# is LOWMANCER_WINDOWS_ARCH (x86_64 or i686), set by the toolchain file that includes this one.
# Every binary carries its C and C++ runtimes (linked statically), so it needs no DLL that
# Windows itself lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${LOWMANCER_WINDOWS_ARCH})
set(LOWMANCER_MINGW ${LOWMANCER_WINDOWS_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${LOWMANCER_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LOWMANCER_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${LOWMANCER_MINGW}-windres)
# 32-bit x86: float maths on SSE2, as on x86-64, rather than the x87 unit's wider registers; the
# samples are then the same as the 64-bit builds'.
if(LOWMANCER_WINDOWS_ARCH STREQUAL "i686")
    set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
    set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# Release binaries carry no symbol tables (a Windows user has no use for them).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")
# Libraries and headers of the target only; CMake packages (the framework's) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${LOWMANCER_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE NEVER)
