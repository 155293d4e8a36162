# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows (the option; the zip users get is 32-bit): see mingw-w64.cmake.
set(TARNEL_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
