// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/parentconsole.h"
#include "core/swapwrightheadless.h"
#include "windowsmain.h" // beside this file, in the windows folder

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#elif defined(SWAPWRIGHT_WINDOWS_MODULE)
#include <dlfcn.h>
#endif

namespace {

int runHeadless(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Swapwright"));
    attachParentConsole();
#ifdef Q_OS_WIN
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

#ifdef SWAPWRIGHT_WINDOWS_MODULE
// The windows, with the GUI libraries they bring, are loaded only now: a headless run, often
// shorter than loading those, never pays for them. The module lies beside the program (the
// program's run path says so).
int runWindows(int *argc, char **argv)
{
    void *module = ::dlopen(SWAPWRIGHT_WINDOWS_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "Swapwright: %s\n", ::dlerror());
        return 1;
    }
    const auto windowsMain
        = reinterpret_cast<int (*)(int *, char **)>(::dlsym(module, "swapwrightWindowsMain"));
    if (!windowsMain) {
        std::fprintf(stderr, "Swapwright: %s\n", ::dlerror());
        return 1;
    }
    return windowsMain(argc, argv);
}
#else
int runWindows(int *argc, char **argv)
{
    return swapwrightWindowsMain(argc, argv);
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && Headless::isHeadlessRequest(QString::fromLocal8Bit(argv[1])))
        return runHeadless(argc, argv);
    return runWindows(&argc, argv);
}
