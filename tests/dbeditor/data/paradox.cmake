# SPDX-License-Identifier: GPL-3.0-or-later
tarnel_add_test(NAME tst_paradoxtable SOURCES tst_paradoxtable.cpp LIBS dbeditor_data)
tarnel_add_test(NAME tst_paradoxstructure SOURCES tst_paradoxstructure.cpp LIBS dbeditor_data)
tarnel_add_test(NAME tst_paradoxrecordlist SOURCES tst_paradoxrecordlist.cpp LIBS dbeditor_data)
