// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

// Sets the window's object name, its title with the version, and its starting size.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(tr("Tarnel数据库编辑器 V%1 内部版").arg(QStringLiteral(DBEDITOR_VERSION)));
    resize(1024, 700);
}
