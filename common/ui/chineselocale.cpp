// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/chineselocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Sets the default locale first, then tries the folders in order and installs the first qtbase
// translation that loads. The locale therefore stays Chinese even when the result is false.
bool installChineseLocale(QCoreApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    const QStringList folders = {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    // The translator lives as long as the application that uses it.
    auto *translator = new QTranslator(&app);
    for (const QString &folder : folders) {
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    // Nothing was loaded, so the translator is not kept until the application ends.
    delete translator;
    return false;
}
