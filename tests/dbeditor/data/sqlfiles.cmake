# SPDX-License-Identifier: GPL-3.0-or-later
tarnel_add_test(NAME tst_sqlitefile SOURCES tst_sqlitefile.cpp LIBS dbeditor_data)
tarnel_add_test(NAME tst_sqlitetable SOURCES tst_sqlitetable.cpp LIBS dbeditor_data)
# The Access tests expect the read-only libmdb form; the Windows form writes.
if(NOT WIN32)
    tarnel_add_test(NAME tst_accessfile SOURCES tst_accessfile.cpp LIBS dbeditor_data)
    tarnel_add_test(NAME tst_accessfiletext SOURCES tst_accessfiletext.cpp LIBS dbeditor_data)
endif()
