// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainform.h"

#include <QApplication>

// Creates the one main window, shows it and runs the event loop until the program quits.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Swapwright"));
    MainForm window;
    window.show();
    return app.exec();
}
