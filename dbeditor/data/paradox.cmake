# SPDX-License-Identifier: GPL-3.0-or-later
# Paradox tables through pxlib.
pkg_check_modules(PXLIB REQUIRED IMPORTED_TARGET pxlib)
target_link_libraries(dbeditor_data PUBLIC PkgConfig::PXLIB)
target_sources(dbeditor_data PRIVATE
    paradoxdocument.h paradoxdocument.cpp
    paradoxencoder.h paradoxencoder.cpp
    paradoximage.h paradoximage.cpp
    paradoxrecordlist.h paradoxrecordlist.cpp
    paradoxstorage.h paradoxstorage.cpp
    paradoxstructure.h paradoxstructure.cpp
    paradoxtable.cpp)
