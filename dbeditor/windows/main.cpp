// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/mainwindow.h"
#include "widgets/popupprompt.h"
#include "common/ui/chineselocale.h"

#include <QApplication>
#include <QCommandLineParser>

// Starts the Qt application, reads the command line and shows the main window. The popup prompt is
// installed before the window is made, since the window tells its messages through
// Prompt::instance(). Without --server the value is empty and the window uses the stored
// directory.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installChineseLocale(app);
    QApplication::setApplicationName(QStringLiteral("dbeditor"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarnel database editor"));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Start with DIR as the server directory."),
                                    QStringLiteral("DIR"));
    parser.addOption(server);
    parser.process(app);

    Prompt::install(std::make_unique<PopupPrompt>());
    MainWindow window(parser.value(server));
    window.show();
    return app.exec();
}
