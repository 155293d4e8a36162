# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 32-bit Windows, the zip users get: a 32-bit program finds the Jet Access driver
# that every Windows has. See mingw-w64.cmake.
set(TARNEL_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
