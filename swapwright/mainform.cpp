// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainform.h"

// Gives the otherwise empty main window its object name and title.
MainForm::MainForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(tr("Swapwright v2.5"));
}
