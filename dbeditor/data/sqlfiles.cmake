# SPDX-License-Identifier: GPL-3.0-or-later
# The SQLite file and the Access file.
find_package(SQLite3 REQUIRED)
target_link_libraries(dbeditor_data PUBLIC SQLite::SQLite3)
target_sources(dbeditor_data PRIVATE
    sqlitefile.h sqlitefile.cpp
    sqlitetable.h sqlitetable.cpp
    accessfileheader.h accessfileheader.cpp)

# Access files: ODBC with Microsoft's driver on Windows, mdbtools' libmdb (read only) elsewhere.
if(WIN32)
    target_sources(dbeditor_data PRIVATE accessodbcfile.h accessodbcfile.cpp)
    target_link_libraries(dbeditor_data PRIVATE odbc32)
else()
    pkg_check_modules(LIBMDB REQUIRED IMPORTED_TARGET libmdb)
    target_sources(dbeditor_data PRIVATE
        accessfile.h accessfile.cpp accessfiletext.h accessfiletext.cpp)
    target_link_libraries(dbeditor_data PRIVATE PkgConfig::LIBMDB)
endif()
