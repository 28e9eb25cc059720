# The Windows builds, cross-compiled with MinGW-w64 as sub-builds of the Linux build (each compiles
# its share of JUCE once, twice with the test host's hosting build):
#   build/windows-x64: the VST3, the VST 2.4 module, the Standalone, lowmancer-render.exe
#   build/windows-x86: the 32-bit VST 2.4 module and lowmancer-render.exe
# Both also build the Windows test host. `make windows` (target lowmancer_windows) then makes the
# installer and the zip: build/Lowmancer-<version>-windows-setup.exe, -windows.zip.
find_program(LOWMANCER_MINGW64_CXX x86_64-w64-mingw32-g++-posix)
find_program(LOWMANCER_MINGW32_CXX i686-w64-mingw32-g++-posix)
find_program(LOWMANCER_MAKENSIS makensis)
if(NOT LOWMANCER_MINGW64_CXX OR NOT LOWMANCER_MINGW32_CXX OR NOT LOWMANCER_MAKENSIS)
    message(STATUS "MinGW-w64 (POSIX threads) or NSIS not found: the Windows builds are skipped")
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/SubBuild.cmake)
foreach(arch x64 x86)
    set(dir "${PROJECT_BINARY_DIR}/windows-${arch}")
    if(arch STREQUAL "x64")
        set(toolchain x86_64-w64-mingw32)
        set(targets Lowmancer_VST3 Lowmancer_VST Lowmancer_Standalone lowmancer-render lowmancer_windows_host)
    else()
        set(toolchain i686-w64-mingw32)
        set(targets Lowmancer_VST lowmancer-render lowmancer_windows_host)
    endif()
    lowmancer_add_sub_build(lowmancer_windows_${arch}
        SOURCE_DIR "${PROJECT_SOURCE_DIR}"
        BINARY_DIR "${dir}"
        TARGETS ${targets}
        CMAKE_ARGS
            -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}.cmake
            -DJUCE_DIR=${JUCE_DIR})
endforeach()

set(LOWMANCER_WINDOWS_SETUP "${PROJECT_BINARY_DIR}/Lowmancer-${PROJECT_VERSION}-windows-setup.exe")
set(LOWMANCER_WINDOWS_ZIP "${PROJECT_BINARY_DIR}/Lowmancer-${PROJECT_VERSION}-windows.zip")
add_custom_target(lowmancer_windows ALL
    COMMAND "${PROJECT_SOURCE_DIR}/scripts/package-windows" "${PROJECT_BINARY_DIR}" "${PROJECT_VERSION}"
    BYPRODUCTS "${LOWMANCER_WINDOWS_SETUP}" "${LOWMANCER_WINDOWS_ZIP}"
    DEPENDS lowmancer_windows_x64 lowmancer_windows_x86
    USES_TERMINAL)
