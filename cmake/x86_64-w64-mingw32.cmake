# 64-bit Windows (x86-64) with MinGW-w64.
set(LOWMANCER_WINDOWS_ARCH x86_64)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
