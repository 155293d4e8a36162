// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/access/accessdrivers.h"

#include <QCoreApplication>

namespace AccessDrivers {

QStringList names()
{
    return {QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)"),
        QStringLiteral("Microsoft Access Driver (*.mdb)")};
}

QString notInstalled(const QString &action, const QString &path)
{
    const QStringList drivers = names();
    // All four values go into one `arg` call, so a "%1" inside the path stays as it is. Indexing
    // `drivers` needs `names()` to return at least two entries.
    return QCoreApplication::translate("AccessDrivers",
        "未安装Microsoft Access ODBC驱动（“%1”或“%2”都没有找到），不能%3Access数据库：%4")
        .arg(drivers[0], drivers[1], action, path);
}

} // namespace AccessDrivers
