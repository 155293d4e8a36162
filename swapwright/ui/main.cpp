// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/swapwrightheadless.h"
#include "ui/mainform.h"
#include "ui/swapwrightpickers.h"
#include "common/ui/messageboxprompt.h"
#include "common/ui/chineselocale.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <qt_windows.h>
#endif

namespace {

int runHeadless(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Swapwright"));
#ifdef Q_OS_WIN
    // A Windows GUI program has no console of its own: write to the one it was started from,
    // unless the output already goes to a file or a pipe.
    if (!GetStdHandle(STD_OUTPUT_HANDLE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    // The rows are UTF-8 with "\n" line ends; text mode would rewrite them.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return 2;
    return Headless::run(QCoreApplication::arguments().mid(1), out, err);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && Headless::isHeadlessRequest(QString::fromLocal8Bit(argv[1])))
        return runHeadless(argc, argv);

    QApplication app(argc, argv);
    installChineseLocale(app);
    QApplication::setApplicationName(QStringLiteral("Swapwright"));
    Prompt::install(std::make_unique<MessageBoxPrompt>());
    Pickers::install(std::make_unique<SwapwrightPickers>());
    MainForm window;
    window.show();
    return app.exec();
}
