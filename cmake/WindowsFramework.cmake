# What the Windows builds (MinGW-w64) need of Debian's framework beyond what Linux needs.
#
# Debian's JUCE 7.0.5 is compiled as it stands but for a few files, which the build compiles from
# edited copies under build/framework (cmake/FrameworkCopies.cmake; the edits are below, each with
# its reason):
# - juce_graphics.cpp: Debian packages the framework without the libraries it bundles upstream and
#   links the system's copies instead. zlib comes from Debian's libz-mingw-w64-dev, but there is
#   no MinGW libpng or libjpeg, so the framework's two image loaders are replaced by ours
#   (cmake/windows/StbImageFormats.cpp, over Debian's stb headers).
# - 32-bit only, juce_win32_ComSmartPtr.h (with juce_core.h and juce_core.cpp, which include it):
#   JUCE 7.0.5 replaces MinGW's __uuidof with its own emulation on 32-bit, which its accessibility
#   code cannot compile with (IID_PPV_ARGS takes the interface from an expression). The copy uses
#   MinGW's own emulation on 32-bit as on 64-bit.
# - juce_win32_Windowing.cpp (with juce_gui_basics.cpp): JUCE 7.0.5 holds every repaint until
#   DirectX Graphics reports the display's next frame, and where it reports none (under Wine,
#   whose outputs do not match the windows' monitors) a window, a menu or an alert draws once and
#   never again. The copy hands each repaint to Windows at once, as JUCE did before 7.0.3 (Windows
#   gathers them into one paint when the message queue is idle). And where DirectX Graphics cannot
#   be set up at all (seen under Wine without its 32-bit OpenGL), JUCE reads through a null
#   factory as the first window opens, which takes the host down with the plug-in: the copy
#   checks for it.

lowmancer_framework_copy(lowmancer_graphics_unit juce_graphics/juce_graphics.cpp REPLACE
    "#include \"image_formats/juce_JPEGLoader.cpp\"\n#include \"image_formats/juce_PNGLoader.cpp\""
    "#include \"${CMAKE_CURRENT_LIST_DIR}/windows/StbImageFormats.cpp\"")
lowmancer_compile_module_from(juce_graphics "${lowmancer_graphics_unit}")

lowmancer_framework_copy(lowmancer_windowing_unit juce_gui_basics/native/juce_win32_Windowing.cpp REPLACE
    "deferredRepaints.add ((area.toDouble() * getPlatformScaleFactor()).getSmallestIntegerContainer())"
    "deferredRepaints.add ((area.toDouble() * getPlatformScaleFactor()).getSmallestIntegerContainer()), dispatchDeferredRepaints()"
    "while (factory->EnumAdapters" "while (factory != nullptr && factory->EnumAdapters")
lowmancer_framework_copy(lowmancer_gui_basics_unit juce_gui_basics/juce_gui_basics.cpp REPLACE
    "#include \"native/juce_win32_Windowing.cpp\"" "#include \"${lowmancer_windowing_unit}\"")
lowmancer_compile_module_from(juce_gui_basics "${lowmancer_gui_basics_unit}")

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    lowmancer_framework_copy(lowmancer_com_header juce_core/native/juce_win32_ComSmartPtr.h REPLACE
        "#if (JUCE_MINGW && JUCE_32BIT) || (! defined (_MSC_VER) && ! defined (__uuidof))"
        "#if ! defined (_MSC_VER) && ! defined (__uuidof)")
    lowmancer_framework_copy(lowmancer_core_header juce_core/juce_core.h REPLACE
        "#include \"native/juce_win32_ComSmartPtr.h\"" "#include \"${lowmancer_com_header}\"")
    lowmancer_framework_copy(lowmancer_core_unit juce_core/juce_core.cpp REPLACE
        "#include \"juce_core.h\"" "#include \"${lowmancer_core_header}\"")
    lowmancer_compile_module_from(juce_core "${lowmancer_core_unit}")
    # <juce_core/juce_core.h> finds the copy first.
    include_directories(BEFORE "${lowmancer_framework_copies}")
endif()

# Headers from the build machine that the Windows builds use: the stb image headers, and the FST
# headers, which are platform-neutral (but /usr/include as a whole must not reach the MinGW
# compiler).
set(lowmancer_framework_include "${CMAKE_BINARY_DIR}/framework/include")
find_path(LOWMANCER_STB_INCLUDE stb/stb_image_write.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
foreach(header stb_image.h stb_image_write.h)
    configure_file("${LOWMANCER_STB_INCLUDE}/stb/${header}" "${lowmancer_framework_include}/stb/${header}" COPYONLY)
endforeach()
find_path(LOWMANCER_FST_INCLUDE pluginterfaces/fst/fst.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(LOWMANCER_FST_INCLUDE)
    file(GLOB lowmancer_fst_headers "${LOWMANCER_FST_INCLUDE}/pluginterfaces/fst/*.h")
    file(COPY ${lowmancer_fst_headers} DESTINATION "${lowmancer_framework_include}/pluginterfaces/fst")
endif()
include_directories(SYSTEM "${lowmancer_framework_include}")
