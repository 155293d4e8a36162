// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windowsmain.h"

#include "common/ui/chineselocale.h"
#include "common/ui/messageboxprompt.h"
#include "ui/mainform.h"
#include "ui/swapwrightpickers.h"

#include <QApplication>

// Creates the application object first, then installs the locale, the prompts and the pickers
// before the main window exists, and returns the exit code of the event loop.
int swapwrightWindowsMain(int *argc, char **argv)
{
    QApplication app(*argc, argv);
    installChineseLocale(app);
    QApplication::setApplicationName(QStringLiteral("Swapwright"));
    Prompt::install(std::make_unique<MessageBoxPrompt>());
    Pickers::install(std::make_unique<SwapwrightPickers>());
    MainForm window;
    window.show();
    return app.exec();
}
