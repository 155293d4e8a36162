// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/paradox/paradoxtable.h"
#include "common/systemerror.h"

#include "common/toolkiterror.h"
#include "common/wholefilewriter.h"
#include "data/paradox/paradoximage.h"
#include "data/paradox/paradoxstorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Paradox {

std::unique_ptr<TableStorage> openTable(const QString &path)
{
    return std::make_unique<ParadoxStorage>(path);
}

void createTable(const QString &path, const QString &tableName, const QList<Field> &fields)
{
    const QByteArray image = ParadoxImage::emptyTable(tableName, fields);
    const auto locked = [&path](const QString &detail) {
        return ToolkitError(QCoreApplication::translate("Paradox", "不能建立表 %1：%2")
                                .arg(QDir::toNativeSeparators(path), detail),
            ToolkitError::Kind::Locked);
    };
    // A table that another program holds, or that may not be written, is not replaced either.
    QFile existing(path);
    if (existing.exists() && !existing.open(QIODevice::ReadWrite))
        throw locked(SystemError::explained(existing.errorString()));
    existing.close();

    QString error;
    if (!WholeFileWriter::write(path, image, &error))
        throw locked(error);

    // A validity-check file or primary index left by a table of the same name describes fields
    // that are gone; the BDE would refuse the new table because of them.
    const QFileInfo info(path);
    QDir folder = info.dir();
    const QString base = info.completeBaseName();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QFileInfo other(name);
        const QString suffix = other.suffix();
        if (other.completeBaseName().compare(base, Qt::CaseInsensitive) == 0
            && (suffix.compare(QLatin1String("VAL"), Qt::CaseInsensitive) == 0
                || suffix.compare(QLatin1String("PX"), Qt::CaseInsensitive) == 0))
            folder.remove(name);
    }
}

} // namespace Paradox
