# SPDX-License-Identifier: GPL-2.0-or-later
# kuvaro_draw: pictures, software drawing, the embedded fonts and PNG export. Shared by the toolkit and by the
# artwork generator, which may be built on its own for the build machine (see tools/artwork/host).
# Expects KUVARO_ROOT (the repository) to be set.
set(KUVARO_FONT_DIR /usr/share/fonts/truetype/liberation CACHE PATH "Folder of LiberationSans-Regular.ttf and -Bold.ttf")
# stb_truetype is header-only; only its folder is added so that a cross build does not see the build
# machine's other headers.
find_path(KUVARO_STB_DIR stb_truetype.h PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KUVARO_STB_DIR)
    message(FATAL_ERROR "stb_truetype.h not found (Debian package libstb-dev)")
endif()

set(font_sources)
foreach(face Regular Bold)
    set(input ${KUVARO_FONT_DIR}/LiberationSans-${face}.ttf)
    if(NOT EXISTS ${input})
        message(FATAL_ERROR "${input} not found (Debian package fonts-liberation)")
    endif()
    set(output ${CMAKE_CURRENT_BINARY_DIR}/fonts/LiberationSans${face}.cpp)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=fontSans${face}
                               -P ${KUVARO_ROOT}/toolkit/draw/EmbedFile.cmake
                       DEPENDS ${input} ${KUVARO_ROOT}/toolkit/draw/EmbedFile.cmake
                       COMMENT "Embedding LiberationSans-${face}.ttf" VERBATIM)
    list(APPEND font_sources ${output})
endforeach()

file(GLOB draw_sources CONFIGURE_DEPENDS ${KUVARO_ROOT}/toolkit/draw/*.cpp)
add_library(kuvaro_draw STATIC ${draw_sources} ${font_sources})
# Its own headers and the geometry records they use.
include(${KUVARO_ROOT}/cmake/KuvaroExpose.cmake)
kuvaro_expose(kuvaro_draw toolkit/draw toolkit/CGeometry.h)
target_include_directories(kuvaro_draw SYSTEM PRIVATE ${KUVARO_STB_DIR})
if(CMAKE_SYSTEM_PROCESSOR MATCHES "i686|i386|x86$" OR CMAKE_SIZEOF_VOID_P EQUAL 4)
    # The font rasteriser computes in floats: SSE arithmetic gives the same glyphs as the 64-bit build.
    target_compile_options(kuvaro_draw PRIVATE -msse2 -mfpmath=sse)
endif()
