// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

/// Makes Qt's own texts Chinese: installs Qt's zh_CN translations (standard buttons, file and
/// folder choosers, context menus) and makes the Chinese locale the default, so dates and numbers
/// read as a Chinese user expects. Looks beside the program first ("translations/", as the
/// Windows package ships them), then in Qt's own translations folder. Returns false when no
/// translation file was found; the program then runs with Qt's English texts.
bool installChineseLocale(QCoreApplication &app);
