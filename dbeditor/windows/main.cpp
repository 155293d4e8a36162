// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/chineselocale.h"
#include "shell/loadcheck.h"
#include "widgets/popupprompt.h"
#include "windows/mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

// Starts the editor in one of two ways: as a normal window with an event loop, or as a load check
// that prints its lines and returns an exit code. Both ways build and show the same main window,
// and its first show event loads the tables. The prompt is installed before the window exists,
// because that first load may already need to tell the user something.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installChineseLocale(app);
    QApplication::setApplicationName(QStringLiteral("dbeditor"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarnel database editor"));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"),
        QStringLiteral("Start with DIR as the server directory."), QStringLiteral("DIR"));
    const QCommandLineOption checkLoad(QStringLiteral("check-load"),
        QStringLiteral("Start, load the three tables, print their row counts and exit: 0 when "
                       "all three opened with rows, 1 otherwise. Boxes go to the log."));
    parser.addOption(server);
    parser.addOption(checkLoad);
    // Handles --help and unknown options by ending the process here, before a window is built.
    parser.process(app);

    // A checking start must never wait on a box: without an installed prompt each box is a
    // line on the log and each question takes its default.
    if (!parser.isSet(checkLoad))
        Prompt::install(std::make_unique<PopupPrompt>());
    MainWindow window(parser.value(server));
    window.show();
    if (!parser.isSet(checkLoad))
        return app.exec();

    // show() delivers the first show event before it returns, and that event loads the tables. The
    // result can therefore be read without running the event loop.
    const LoadCheck check = checkLoadedTables(window.dataModule());
    for (const QString &line : check.lines)
        std::fprintf(check.passed ? stdout : stderr, "%s\n", line.toUtf8().constData());
    return check.passed ? 0 : 1;
}
