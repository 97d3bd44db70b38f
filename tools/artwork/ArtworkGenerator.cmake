# SPDX-License-Identifier: GPL-2.0-or-later
# The artwork tool kuvaro-artwork, for the build machine. Expects KUVARO_ROOT and the kuvaro_draw target.
file(GLOB artwork_sources CONFIGURE_DEPENDS ${KUVARO_ROOT}/tools/artwork/*.cpp)
add_executable(kuvaro-artwork ${artwork_sources})
target_link_libraries(kuvaro-artwork PRIVATE kuvaro_draw)
# The bitmap ids it draws are the resources' header; the resources library itself is what it generates.
kuvaro_expose(kuvaro-artwork tools/artwork resources/BitmapIds.h)
