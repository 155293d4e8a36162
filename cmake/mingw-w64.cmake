# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for Windows with Debian's MinGW-w64 compilers, for the processor that the including
# toolchain file names in TARNEL_MINGW_ARCH (i686: 32-bit, the zip users get; x86_64: 64-bit).
# The posix-thread variants are the ones Qt for Windows was built with, and the only ones with
# std::thread and std::mutex.
#
# Qt comes from the unpacked Qt folder, pxlib and SQLite from the deps/ prefix that
# scripts/build-windows-deps makes; both default to the build folder of that processor beside
# this file's folder and can be moved with -DTARNEL_WINDOWS_QT=... -DTARNEL_WINDOWS_DEPS=...
# (or the same environment variables).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TARNEL_MINGW_ARCH})
set(_tarnel_triplet ${TARNEL_MINGW_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${_tarnel_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_tarnel_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_tarnel_triplet}-windres)
# 32-bit x86 computes doubles on the x87 unit with 80-bit intermediates by default, which changes
# the last digit of some results; SSE2 (every processor Windows 7 runs on) computes them as the
# 64-bit build and Linux do.
if(TARNEL_MINGW_ARCH STREQUAL "i686")
    set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
    set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
endif()

foreach(_tarnel_var TARNEL_WINDOWS_QT TARNEL_WINDOWS_DEPS)
    if(NOT ${_tarnel_var} AND DEFINED ENV{${_tarnel_var}})
        set(${_tarnel_var} "$ENV{${_tarnel_var}}")
    endif()
endforeach()
if(TARNEL_MINGW_ARCH STREQUAL "i686")
    set(_tarnel_out "${CMAKE_CURRENT_LIST_DIR}/../build-windows")
else()
    set(_tarnel_out "${CMAKE_CURRENT_LIST_DIR}/../build-windows-${TARNEL_MINGW_ARCH}")
endif()
if(NOT TARNEL_WINDOWS_QT)
    set(TARNEL_WINDOWS_QT "${_tarnel_out}/qt6-win")
endif()
if(NOT TARNEL_WINDOWS_DEPS)
    set(TARNEL_WINDOWS_DEPS "${_tarnel_out}/deps")
endif()
get_filename_component(TARNEL_WINDOWS_QT "${TARNEL_WINDOWS_QT}" ABSOLUTE)
get_filename_component(TARNEL_WINDOWS_DEPS "${TARNEL_WINDOWS_DEPS}" ABSOLUTE)
set(TARNEL_WINDOWS_QT "${TARNEL_WINDOWS_QT}" CACHE PATH "Qt for Windows (unpacked qt6-win)")
set(TARNEL_WINDOWS_DEPS "${TARNEL_WINDOWS_DEPS}" CACHE PATH "pxlib and SQLite built for Windows")
# try_compile() reads this file again in a project of its own, which sees none of our cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNEL_WINDOWS_QT TARNEL_WINDOWS_DEPS)

# Libraries, headers and packages only from Windows prefixes, never from the host's /usr; host
# programs (moc, rcc, uic, pkg-config) only from the host.
set(CMAKE_FIND_ROOT_PATH "${TARNEL_WINDOWS_QT}" "${TARNEL_WINDOWS_DEPS}" /usr/${_tarnel_triplet})
set(CMAKE_PREFIX_PATH "${TARNEL_WINDOWS_QT}" "${TARNEL_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's build tools are the host's (Debian's qt6-base-dev-tools, the same 6.4.2).
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# pkg-config must see only the Windows .pc files: a host pxlib.pc would hand over Linux paths.
set(ENV{PKG_CONFIG_LIBDIR} "${TARNEL_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
