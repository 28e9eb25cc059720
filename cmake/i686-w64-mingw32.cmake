# 32-bit Windows (x86) with MinGW-w64.
set(LOWMANCER_WINDOWS_ARCH i686)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
