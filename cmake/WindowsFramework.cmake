# What the Windows builds (MinGW-w64) need of Debian's framework beyond what Linux needs.
#
# Debian packages JUCE 7.0.5 without the libraries it bundles upstream and links the system's
# copies instead: zlib comes from Debian's libz-mingw-w64-dev, but there is no MinGW libpng or
# libjpeg. juce_graphics is therefore compiled from a copy of its one source file in which the
# framework's two image loaders are replaced by ours (cmake/windows/StbImageFormats.cpp). Every
# other file is Debian's, compiled as it stands.

get_target_property(lowmancer_juce_modules juce_graphics INTERFACE_JUCE_MODULE_PATH)
set(lowmancer_graphics_source "${lowmancer_juce_modules}/juce_graphics/juce_graphics.cpp")
file(READ "${lowmancer_graphics_source}" lowmancer_graphics_text)
string(REPLACE
    "#include \"image_formats/juce_JPEGLoader.cpp\"\n#include \"image_formats/juce_PNGLoader.cpp\""
    "#include \"${CMAKE_CURRENT_LIST_DIR}/windows/StbImageFormats.cpp\""
    lowmancer_graphics_windows "${lowmancer_graphics_text}")
if(lowmancer_graphics_windows STREQUAL lowmancer_graphics_text)
    message(FATAL_ERROR "${lowmancer_graphics_source} no longer includes the two image loaders together")
endif()
# The copy lives elsewhere: its own relative includes become absolute.
string(REGEX REPLACE "#include \"([A-Za-z_][A-Za-z0-9_/]*\\.(h|cpp|c))\""
    "#include \"${lowmancer_juce_modules}/juce_graphics/\\1\"" lowmancer_graphics_windows "${lowmancer_graphics_windows}")
set(lowmancer_graphics_copy "${CMAKE_BINARY_DIR}/framework/juce_graphics.cpp")
file(CONFIGURE OUTPUT "${lowmancer_graphics_copy}" CONTENT "${lowmancer_graphics_windows}" @ONLY)
get_target_property(lowmancer_graphics_sources juce_graphics INTERFACE_SOURCES)
list(TRANSFORM lowmancer_graphics_sources REPLACE ".*/juce_graphics/juce_graphics\\.cpp$" "${lowmancer_graphics_copy}")
set_property(TARGET juce_graphics PROPERTY INTERFACE_SOURCES ${lowmancer_graphics_sources})
find_path(LOWMANCER_STB_INCLUDE stb/stb_image_write.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
configure_file("${LOWMANCER_STB_INCLUDE}/stb/stb_image.h" "${CMAKE_BINARY_DIR}/framework/include/stb/stb_image.h" COPYONLY)
configure_file("${LOWMANCER_STB_INCLUDE}/stb/stb_image_write.h" "${CMAKE_BINARY_DIR}/framework/include/stb/stb_image_write.h"
    COPYONLY)

# The FST headers are platform-neutral, but /usr/include as a whole must not reach the MinGW
# compiler: the VST 2.4 shim finds a copy of them here.
find_path(LOWMANCER_FST_INCLUDE pluginterfaces/fst/fst.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(LOWMANCER_FST_INCLUDE)
    file(GLOB lowmancer_fst_headers "${LOWMANCER_FST_INCLUDE}/pluginterfaces/fst/*.h")
    file(COPY ${lowmancer_fst_headers} DESTINATION "${CMAKE_BINARY_DIR}/framework/include/pluginterfaces/fst")
endif()
include_directories(SYSTEM "${CMAKE_BINARY_DIR}/framework/include")
