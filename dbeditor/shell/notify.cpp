// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/notify.h"

#include "common/prompt.h"

#include <QCoreApplication>

void Notify(const QString &text, int promptMode, int kind)
{
    Q_UNUSED(kind);
    if (promptMode == 0)
        Prompt::instance().message(nullptr, QCoreApplication::translate("Notify", "提示"), text,
            Prompt::Icon::Information);
    else if (promptMode == 1)
        Prompt::instance().popup(QCoreApplication::translate("Notify", "完成"), text);
}
