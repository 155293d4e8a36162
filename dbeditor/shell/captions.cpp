// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/captions.h"

#include "common/toolkiterror.h"
#include "data/tabledescriptor.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "shell/texthelpers.h"

namespace Captions {

// The applied path is read from the store on each call, so a newly selected scheme shows from the
// next call without a reload here.
QStringList captionRow(const SettingsStore &store, const QString &valueName)
{
    const QString scheme = store.readText(Setting::captionSchemePath);
    return SplitList(store.readText(valueName, scheme), QStringLiteral(","));
}

QStringList applied(QStringList current, const QStringList &row, int fieldCount)
{
    // A row of 3 elements against 5 fields changes only the first 3 captions. A shorter `current`
    // is grown first so that the indexed writes stay in range.
    const qsizetype count = std::min<qsizetype>(fieldCount, row.size());
    if (current.size() < count)
        current.resize(count);
    for (qsizetype i = 0; i < count; ++i)
        current[i] = row[i];
    return current;
}

std::optional<QString> itemRowValueName(const QString &stdModeText)
{
    bool ok = false;
    const qint64 number = stdModeText.trimmed().toLongLong(&ok);
    if (!ok || stdModeText != stdModeText.trimmed())
        throw ToolkitError(QStringLiteral("'%1' is not a valid integer value").arg(stdModeText),
            ToolkitError::Kind::InvalidValue);
    if (number >= 0 && number <= 89)
        return QString::number(number);
    if (number >= 99 && number <= 500000)
        return describe(TableId::Items).captionRow;
    return std::nullopt;
}

} // namespace Captions
