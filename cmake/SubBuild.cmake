# A sub-build: another configuration of a source folder in its own build folder (another compiler,
# processor or system), built whenever the main build is. TARGETS (by default everything) are built
# there; CMAKE_ARGS configure it.
include(ExternalProject)
function(lowmancer_add_sub_build name)
    cmake_parse_arguments(ARG "" "SOURCE_DIR;BINARY_DIR" "TARGETS;CMAKE_ARGS" ${ARGN})
    set(build_command)
    if(ARG_TARGETS)
        set(build_command BUILD_COMMAND ${CMAKE_COMMAND} --build "${ARG_BINARY_DIR}" --target ${ARG_TARGETS})
    endif()
    ExternalProject_Add(${name}
        SOURCE_DIR "${ARG_SOURCE_DIR}"
        BINARY_DIR "${ARG_BINARY_DIR}"
        CMAKE_GENERATOR Ninja
        CMAKE_ARGS ${ARG_CMAKE_ARGS}
        ${build_command}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        USES_TERMINAL_BUILD ON)
endfunction()
