// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/textresources.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"

#include <QFile>

QString LoadTextResource(const QString &name)
{
    QFile file(QStringLiteral(":/dbeditor/") + name.toLower() + QStringLiteral(".txt"));
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw ToolkitError(
            QStringLiteral("Resource %1 not found").arg(name), ToolkitError::Kind::Missing);
    return Gbk::decode(file.readAll());
}
