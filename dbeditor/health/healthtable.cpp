// SPDX-License-Identifier: GPL-3.0-or-later
#include "health/healthtable.h"

#include "data/dataset.h"

// Gives the checks one way to read rows, whatever the source. Each factory copies the name and
// fields and stores a lambda in read that refers back to the source, so rows are fetched only when
// read is called. The storage variant ignores the wanted fields and leaves rowCount at -1.
HealthTable HealthTable::fromStorage(TableStorage &storage)
{
    HealthTable table;
    table.name = storage.tableName();
    table.fields = storage.fields();
    table.read = [&storage](const QList<int> &, const TableStorage::RowReceiver &receive) {
        storage.readRows(receive);
    };
    return table;
}

HealthTable HealthTable::fromDataset(const Dataset &dataset)
{
    HealthTable table;
    table.name = dataset.tableName();
    table.fields = dataset.fields();
    table.rowCount = dataset.storedRowCount();
    table.read = [&dataset](const QList<int> &wanted, const TableStorage::RowReceiver &receive) {
        // Unpacking only the fields the checks read keeps a wide table cheap.
        QList<QVariant> values(dataset.fieldCount());
        for (int index = 0; index < dataset.storedRowCount(); ++index) {
            // One list serves all rows: wanted fields are overwritten each time, and the others
            // stay null but keep their index, so a check can address a value by its field number.
            for (int field : wanted)
                values[field] = dataset.storedValueAt(index, field);
            receive(values, index);
        }
    };
    return table;
}

int healthFieldIndex(const QList<Field> &fields, const QString &name)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}
