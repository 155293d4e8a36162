// SPDX-License-Identifier: GPL-3.0-or-later
#include "backups/tablecomparison.h"

#include "common/tabfield.h"

#include "data/tablestorage.h"

#include <QHash>

namespace TableComparer {

namespace {

/// Keys with their occurrence: the n-th row of a repeated key becomes "<key>#<n>".
QStringList identities(const TableTexts &texts, int keyColumn)
{
    // Works out keys for a whole table at once, one per row and in row order, so index i of the
    // result belongs to row i. A negative `keyColumn` selects numbering by position; otherwise it
    // must be a valid index into the rows' cells.
    QStringList keys;
    keys.reserve(texts.rows.size());
    // Counts how often a bare key has been met so far. For rows keyed 7, 9, 7, 7 the counts at
    // those rows are 1, 1, 2, 3 and the result is "7", "9", "7#2", "7#3".
    QHash<QString, int> seen;
    seen.reserve(texts.rows.size());
    for (qsizetype i = 0; i < texts.rows.size(); ++i) {
        if (keyColumn < 0) {
            keys.append(QString::number(i + 1));
            continue;
        }
        const QString &key = texts.rows[i][keyColumn];
        const int n = ++seen[key];
        keys.append(n == 1 ? key : key + u'#' + QString::number(n));
    }
    return keys;
}

// Gives -1 both when the table has no key field and when `fields` lacks it, so callers fall back
// to matching by position in either case.
int keyColumnOf(const QString &table, const QStringList &fields)
{
    const QString keyField = keyFieldOf(table);
    for (int i = 0; i < fields.size(); ++i) {
        // The empty test keeps a field without a name from matching a table that has no key field.
        if (!keyField.isEmpty() && fields[i].compare(keyField, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// Table names are matched without regard to case; for any other name the empty text returned makes
// `keyColumnOf` answer -1.
QString keyFieldOf(const QString &table)
{
    if (table.compare(QLatin1String("StdItems"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Idx");
    if (table.compare(QLatin1String("Monster"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Name");
    if (table.compare(QLatin1String("Magic"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("MagID");
    return {};
}

// The spelling comes from `live` too: live fields Idx, Name, Price against backup fields NAME, IDX
// give Idx, Name. The break keeps a live field from being added twice when the backup has several
// matches.
QStringList commonFields(const QList<Field> &backup, const QList<Field> &live)
{
    QStringList names;
    for (const Field &field : live) {
        for (const Field &other : backup) {
            if (other.name.compare(field.name, Qt::CaseInsensitive) == 0) {
                names.append(field.name);
                break;
            }
        }
    }
    return names;
}

TableTexts read(TableStorage &storage, const QStringList &fields)
{
    const QList<Field> stored = storage.fields();
    // Names are resolved to column numbers once, before the rows are read. `columns` and `types`
    // run parallel to `fields`, so a field the storage lacks still needs an entry in both: -1, and
    // a placeholder type that is not used because such a cell skips `valueText`.
    QList<int> columns;
    QList<FieldType> types;
    for (const QString &name : fields) {
        int column = -1;
        for (int i = 0; i < stored.size(); ++i) {
            if (stored[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                column = i;
                break;
            }
        }
        columns.append(column);
        types.append(column >= 0 ? stored[column].type : FieldType::Text);
    }
    TableTexts texts;
    texts.fields = fields;
    storage.readRows([&](const QList<QVariant> &values, qint64) {
        QStringList row;
        row.reserve(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i)
            row.append(columns[i] >= 0 ? valueText(values.value(columns[i]), types[i]) : QString());
        texts.rows.append(std::move(row));
    });
    return texts;
}

// Must number repeated keys and positions just as `compare` does, since keys taken from a
// comparison are looked up by this naming. The key field has to be among `texts.fields`, or the
// rows are named by position instead.
QStringList rowKeys(const QString &table, const TableTexts &texts)
{
    return identities(texts, keyColumnOf(table, texts.fields));
}

TableComparison compare(const QString &table, TableStorage &backup, TableStorage &live)
{
    // The backup's rows are kept as values, the live rows compared as they are read: most
    // values are equal and need no text, so only the few that differ are turned into texts.
    const QList<Field> backupFields = backup.fields();
    const QList<Field> liveFields = live.fields();
    const QStringList fields = commonFields(backupFields, liveFields);
    // Finds where the common fields sit in one side's own layout. As `fields` holds names both
    // sides have, one column is added per name and the result stays parallel to `fields`; index f
    // therefore means the same field in `backupColumns`, `liveColumns` and the kept backup rows.
    const auto columnsIn = [&fields](const QList<Field> &stored) {
        QList<int> columns;
        for (const QString &name : fields) {
            for (int i = 0; i < stored.size(); ++i) {
                if (stored[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                    columns.append(i);
                    break;
                }
            }
        }
        return columns;
    };
    const QList<int> backupColumns = columnsIn(backupFields);
    const QList<int> liveColumns = columnsIn(liveFields);
    const int keyColumn = keyColumnOf(table, fields);

    TableComparison result;
    result.table = table;
    if (keyColumn >= 0)
        result.keyField = fields[keyColumn];

    QList<QList<QVariant>> backupRows;
    backup.readRows([&](const QList<QVariant> &values, qint64) {
        QList<QVariant> row;
        row.reserve(backupColumns.size());
        for (const int column : backupColumns)
            row.append(values.value(column));
        backupRows.append(std::move(row));
    });
    result.backupRows = backupRows.size();

    const auto keyText
        = [](const QVariant &value, FieldType type) { return valueText(value, type); };
    QStringList backupKeys;
    backupKeys.reserve(backupRows.size());
    QHash<QString, qsizetype> backupPositions;
    backupPositions.reserve(backupRows.size());
    {
        QHash<QString, int> seen;
        for (qsizetype i = 0; i < backupRows.size(); ++i) {
            // The key is made into text with the backup's own field type, and further down the
            // live key with the live field's type, so that rows can meet even when the two storage
            // forms give the field different types.
            QString key = keyColumn < 0
                ? QString::number(i + 1)
                : keyText(backupRows[i][keyColumn], backupFields[backupColumns[keyColumn]].type);
            if (keyColumn >= 0) {
                // The count is taken on the bare key, before the suffix is added; counting
                // afterwards would start a new tally for "7#2" instead of reaching 3 at the next
                // 7.
                const int n = ++seen[key];
                if (n > 1)
                    key += u'#' + QString::number(n);
            }
            // The insertion has to come before the append, which moves `key` away.
            backupPositions.insert(key, i);
            backupKeys.append(std::move(key));
        }
    }

    // Both lists are indexed by backup row, although they are filled in the order the live rows
    // arrive. That lets the differences come out in backup order later; -1 marks a backup row no
    // live row has matched yet.
    QList<qsizetype> liveRowOf(backupRows.size(), -1);
    QList<QList<ChangedField>> changes(backupRows.size());
    QList<RowDifference> onlyLive;
    QHash<QString, int> seen;
    qsizetype position = 0;
    live.readRows([&](const QList<QVariant> &values, qint64) {
        // `l` is 0-based like the stored row positions, while the key made from it counts from 1.
        const qsizetype l = position++;
        QString key = keyColumn < 0 ? QString::number(l + 1)
                                    : keyText(values.value(liveColumns[keyColumn]),
                                        liveFields[liveColumns[keyColumn]].type);
        if (keyColumn >= 0) {
            const int n = ++seen[key];
            if (n > 1)
                key += u'#' + QString::number(n);
        }
        const auto found = backupPositions.constFind(key);
        // Surplus repeats end up here as well: with key 7 once in the backup and twice in the live
        // table, the second live row is "7#2" and is reported as the live table's own.
        if (found == backupPositions.cend()) {
            onlyLive.append({RowDifference::Kind::OnlyLive, key, -1, l, {}});
            return;
        }
        const qsizetype b = *found;
        liveRowOf[b] = l;
        const QList<QVariant> &before = backupRows[b];
        for (qsizetype f = 0; f < fields.size(); ++f) {
            const QVariant &now = values.value(liveColumns[f]);
            // A null and a non-null value may compare equal as variants, so nullness is compared
            // too. This test merely skips the costly conversion; whether the field counts as
            // changed is decided by the texts below.
            if (before[f] == now && before[f].isNull() == now.isNull())
                continue;
            const QString old = valueText(before[f], backupFields[backupColumns[f]].type);
            const QString text = valueText(now, liveFields[liveColumns[f]].type);
            // Values that differ as variants but read the same, such as a number and its text in
            // another storage form, are no change.
            if (old != text)
                changes[b].append({fields[f], old, text});
        }
    });
    result.liveRows = position;

    // A matched row without collected changes is equal in the common fields and yields nothing,
    // which is why `result.differences` can be far shorter than the tables.
    for (qsizetype b = 0; b < backupRows.size(); ++b) {
        if (liveRowOf[b] < 0)
            result.differences.append(
                {RowDifference::Kind::OnlyInBackup, backupKeys[b], b, -1, {}});
        else if (!changes[b].isEmpty())
            result.differences.append({RowDifference::Kind::Changed, backupKeys[b], b, liveRowOf[b],
                std::move(changes[b])});
    }
    result.differences.append(onlyLive);
    return result;
}

// Gives one line per difference, in the comparison's order. A row with key 12 whose Price went
// from 100 to 120 becomes "changed", "12", "Price", "100", "120" joined by tabs; a second changed
// field adds three more columns to the same line.
QStringList lines(const TableComparison &comparison)
{
    QStringList out;
    out.reserve(comparison.differences.size());
    for (const RowDifference &difference : comparison.differences) {
        switch (difference.kind) {
        case RowDifference::Kind::OnlyInBackup:
            out.append(QLatin1String("only-backup\t") + tabField(difference.key));
            break;
        case RowDifference::Kind::OnlyLive:
            out.append(QLatin1String("only-live\t") + tabField(difference.key));
            break;
        case RowDifference::Kind::Changed: {
            QString line = QLatin1String("changed\t") + tabField(difference.key);
            for (const ChangedField &field : difference.fields)
                line += u'\t' + field.field + u'\t' + tabField(field.backup) + u'\t'
                    + tabField(field.live);
            out.append(line);
            break;
        }
        }
    }
    return out;
}

} // namespace TableComparer
