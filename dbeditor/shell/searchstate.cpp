// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/searchstate.h"

#include <QCoreApplication>

// Builds the equality filter and the caption for a field search. Quotes in the text are doubled so
// they stay inside the literal: O'Neil on Name gives Name='O''Neil'.
QString fieldSearchFilter(const QString &fieldName, const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return fieldName + QStringLiteral("='") + quoted + u'\'';
}

QString fieldSearchCaption(const QString &fieldName)
{
    if (fieldName.isEmpty())
        return QCoreApplication::translate("SearchState", "搜索    请点击字段名称选择");
    return QCoreApplication::translate("SearchState", "搜索    %1   字段").arg(fieldName);
}
