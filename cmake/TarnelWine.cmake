# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows cross build runs its tests under Wine. Included by the top CMakeLists before any
# target exists, so every executable gets wine as its CROSSCOMPILING_EMULATOR.
#
# Only the suites that matter on Windows and pass there are registered (label "wine"); the other
# test programs are still built, which is what proves that their Windows-only code compiles.

find_program(TARNEL_WINE_PROGRAM wine REQUIRED)
# Marks the cross build whose tests run under Wine.
set(TARNEL_WINDOWS_UNDER_WINE ON)
set(CMAKE_CROSSCOMPILING_EMULATOR "${TARNEL_WINE_PROGRAM}")

set(TARNEL_WINEPREFIX "${PROJECT_SOURCE_DIR}/build-windows/wineprefix"
    CACHE PATH "Wine prefix the tests run in (made by scripts/build-windows-deps)")
set(TARNEL_LINUX_BUILD "${PROJECT_SOURCE_DIR}/build"
    CACHE PATH "The Linux build whose programs' output the Windows programs must match")
set(TARNEL_WINDOWS_PACKAGE "${PROJECT_SOURCE_DIR}/build-windows/dist/tarnel-toolkit-win32.zip"
    CACHE FILEPATH "The zip made by scripts/package-windows; the program checks run from it")
# Qt's offscreen platform on Windows finds no font by itself: the Chinese font of the Linux setup.
set(TARNEL_WINE_FONTDIR /usr/share/fonts/truetype/wqy
    CACHE PATH "A folder with a Chinese font for the offscreen platform")

# The suites run as Windows programs: the ones whose code differs on Windows or that carry the
# storage and text rules the Windows users depend on.
set(TARNEL_WINE_SUITES
    tst_gbkcodec tst_systemerror tst_wholefilewriter tst_runmark
    tst_programversion tst_safefilename tst_droplistfile
    tst_unitexpcalc
    tst_paradoxtable tst_paradoxstructure tst_paradoxrecordlist
    tst_sqlitefile tst_sqlitetable
    tst_tablereplacer tst_databasegenerator
    tst_rowfilter
    tst_settingsstore
    tst_mbcstext tst_filewalk tst_runsetup tst_historyfile tst_viewerrules tst_workers tst_pendingbatch
    tst_headless
    tst_annotation)
# Suites that write the editor's registry key, one per Wine prefix: never two at once.
set(TARNEL_WINE_REGISTRY_SUITES tst_settingsstore)

# The MinGW runtime DLLs live in the compiler's folders.
foreach(_tarnel_dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_tarnel_dll}
        OUTPUT_VARIABLE _tarnel_found OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(_tarnel_found "${_tarnel_found}" REALPATH)
    get_filename_component(_tarnel_found "${_tarnel_found}" DIRECTORY)
    list(APPEND _tarnel_runtime_dirs "${_tarnel_found}")
endforeach()

# Wine hides the host's root as drive Z: from Windows programs.
function(tarnel_wine_path out path)
    set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

set(_tarnel_winepath)
foreach(_tarnel_dir "${TARNEL_WINDOWS_QT}/bin" "${TARNEL_WINDOWS_DEPS}/bin" ${_tarnel_runtime_dirs})
    tarnel_wine_path(_tarnel_dir "${_tarnel_dir}")
    list(APPEND _tarnel_winepath "${_tarnel_dir}")
endforeach()
# WINEPATH is ";"-separated, which a test's ENVIRONMENT list must carry escaped.
string(REPLACE ";" "\\;" _tarnel_winepath "${_tarnel_winepath}")
tarnel_wine_path(_tarnel_plugins "${TARNEL_WINDOWS_QT}/plugins")
tarnel_wine_path(_tarnel_fonts "${TARNEL_WINE_FONTDIR}")

# What every program under Wine needs: the prefix, quiet Wine, no X display, and no install
# prompts should the prefix need an update. Wine hands no QT_* variable to Windows programs; it
# passes WINEQT_* on as QT_*.
set(TARNEL_WINE_BASE_ENVIRONMENT
    "WINEPREFIX=${TARNEL_WINEPREFIX}"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml="
    "DISPLAY="
    "LC_ALL=C.UTF-8"
    "WINEQT_FORCE_STDERR_LOGGING=1")
# The test programs find Qt, pxlib and the MinGW runtime where they were built.
set(TARNEL_WINE_TEST_ENVIRONMENT ${TARNEL_WINE_BASE_ENVIRONMENT}
    "WINEPATH=${_tarnel_winepath}"
    "WINEQT_PLUGIN_PATH=${_tarnel_plugins}"
    "WINEQT_QPA_PLATFORM=offscreen"
    "WINEQT_QPA_FONTDIR=${_tarnel_fonts}")
