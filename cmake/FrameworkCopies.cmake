# Edited copies of the framework's files, for faults of Debian's JUCE 7.0.5 that the product
# cannot work around from outside: each edit names the text it replaces, and the build stops when
# that text is gone (a newer framework), so that no edit is silently lost. The format wrappers'
# edits (every platform) are in cmake/Vst3WrapperEdits.cmake and cmake/Lv2WrapperEdits.cmake, the
# Windows builds' own in cmake/WindowsFramework.cmake.

get_target_property(lowmancer_juce_modules juce_core INTERFACE_JUCE_MODULE_PATH)
set(lowmancer_framework_copies "${CMAKE_BINARY_DIR}/framework/modules")

# Copies the framework's MODULE/FILE to build/framework/modules with each REPLACE pair applied
# (each must match; no semicolons, which would split the list) and its other relative includes
# made absolute, so that they still find Debian's files; OUT names the copy.
function(lowmancer_framework_copy out file)
    cmake_parse_arguments(ARG "" "" "REPLACE" ${ARGN})
    set(original "${lowmancer_juce_modules}/${file}")
    file(READ "${original}" text)
    while(ARG_REPLACE)
        list(POP_FRONT ARG_REPLACE from to)
        string(FIND "${text}" "${from}" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "${original} no longer holds: ${from}")
        endif()
        string(REPLACE "${from}" "${to}" text "${text}")
    endwhile()
    get_filename_component(folder "${file}" DIRECTORY)
    string(REGEX REPLACE "#include \"([A-Za-z_][A-Za-z0-9_/]*\\.(h|cpp|c))\""
        "#include \"${lowmancer_juce_modules}/${folder}/\\1\"" text "${text}")
    set(copy "${lowmancer_framework_copies}/${file}")
    # Written only when it changes, so that an unchanged copy is not compiled again.
    file(WRITE "${copy}.new" "${text}")
    configure_file("${copy}.new" "${copy}" COPYONLY)
    file(REMOVE "${copy}.new")
    set(${out} "${copy}" PARENT_SCOPE)
endfunction()

# The framework's FILE (a path under its modules folder), compiled wherever INTERFACE_TARGET brings
# it in (a module, or a format's wrapper library such as juce_audio_plugin_client_VST3), becomes COPY.
function(lowmancer_compile_from interface_target file copy)
    get_target_property(sources ${interface_target} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE ".*/${file}$" "${copy}")
    set_property(TARGET ${interface_target} PROPERTY INTERFACE_SOURCES ${sources})
endfunction()

# MODULE's compiled unit becomes COPY.
function(lowmancer_compile_module_from module copy)
    lowmancer_compile_from(${module} "${module}/${module}\\.cpp" "${copy}")
endfunction()
