// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/parentconsole.h"
#include "common/ui/chineselocale.h"
#include "core/pinmarkheadless.h"
#include "ui/pinmarkwindow.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {
int runHeadless(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    attachParentConsole();
#ifdef Q_OS_WIN
    // The block carries its own CR LF; text mode would double the CR.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const Headless::Outcome outcome = Headless::run(QCoreApplication::arguments().mid(1));
    std::fwrite(outcome.out.constData(), 1, size_t(outcome.out.size()), stdout);
    const QByteArray err = outcome.err.toLocal8Bit();
    std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
    return outcome.exitCode;
}
} // namespace

int main(int argc, char *argv[])
{
    // Any option (-h included) asks for the headless tool; the window takes no arguments.
    if (argc > 1 && std::strncmp(argv[1], "-", 1) == 0)
        return runHeadless(argc, argv);
    QApplication app(argc, argv);
    installChineseLocale(app);
    PinmarkWindow window;
    window.show();
    return app.exec();
}
