# SPDX-License-Identifier: GPL-2.0-or-later
# Included by the top-level project and by the native artwork tool's (tools/artwork/host), whose source root
# is not the repository's.
if(COMMAND kuvaro_expose)
    return()
endif()
if(KUVARO_ROOT)
    set(KUVARO_EXPOSE_ROOT ${KUVARO_ROOT})
else()
    set(KUVARO_EXPOSE_ROOT ${CMAKE_SOURCE_DIR})
endif()

# kuvaro_expose(target paths...): the headers a target offers to itself and to what links it: a folder of its
# own in the build tree (include/<target>/) holding a link named after each source folder or header given
# (relative to the source root), in place of the whole source tree. A target thus sees the headers of the
# libraries it links and no others: an include of a library it does not link fails to compile
# (scripts/check-includes.cmake checks the headers no source of their own compiles, too).
function(kuvaro_expose target)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    foreach(path ${ARGN})
        get_filename_component(parent ${root}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        if(IS_SYMLINK ${root}/${path})
            file(REMOVE ${root}/${path})
        endif()
        file(CREATE_LINK ${KUVARO_EXPOSE_ROOT}/${path} ${root}/${path} SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()
