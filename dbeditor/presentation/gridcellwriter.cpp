// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/gridcellwriter.h"

#include "common/errorguard.h"
#include "data/dataset.h"

#include <utility>

GridCellWriter::GridCellWriter(Dataset &dataset, Report report)
    : m_dataset(dataset)
    , m_report(std::move(report))
{
}

void GridCellWriter::moveCursor(Dataset &dataset, int row)
{
    const int pending = dataset.state() == Dataset::State::Insert ? dataset.recNo() - 1 : -1;
    const int count = dataset.recordCount();
    dataset.setRecNo(row + 1);
    if (pending >= 0 && row > pending && dataset.recordCount() == count - 1)
        dataset.setRecNo(row);
}

bool GridCellWriter::write(const QList<GridCellText> &cells, LastRow lastRow)
{
    Dataset &dataset = m_dataset;
    const int pending = dataset.state() == Dataset::State::Insert ? dataset.recNo() - 1 : -1;
    const int count = dataset.recordCount();
    // Where a row of the grid is now, or -1 when rows moved in a way the cells cannot follow.
    const auto rowNow = [&](int row) {
        if (dataset.recordCount() == count)
            return row;
        if (pending >= 0 && dataset.recordCount() == count - 1)
            return row > pending ? row - 1 : (row == pending ? -1 : row);
        return -1;
    };

    // One transaction or one file rewrite for the whole block: a block of many rows must not
    // rewrite a big Paradox table once per row.
    if (!ErrorGuard::run([&] { dataset.beginBulk(); }, m_report))
        return false;
    bool ok = true;
    for (qsizetype first = 0; ok && first < cells.size();) {
        qsizetype end = first;
        while (end < cells.size() && cells[end].row == cells[first].row)
            ++end;
        // The untouched new row went when the paste left it: its cells now fall below the
        // last row, and are dropped as any cells there are.
        if (pending >= 0 && cells[first].row == pending && dataset.recordCount() == count - 1) {
            first = end;
            continue;
        }
        int row = rowNow(cells[first].row);
        if (row >= 0 && row != dataset.recNo() - 1) {
            ok = ErrorGuard::run([&] { moveCursor(dataset, row); }, m_report);
            row = rowNow(cells[first].row);
        }
        if (!ok || row < 0 || row != dataset.recNo() - 1) {
            ok = false;
            break;
        }
        const Dataset::State before = dataset.state();
        QList<QVariant> saved;
        for (int field = 0; field < dataset.fieldCount(); ++field)
            saved << dataset.value(field);
        ok = ErrorGuard::run(
            [&] {
                for (qsizetype i = first; i < end; ++i)
                    dataset.setFieldText(cells[i].column, cells[i].text);
            },
            m_report);
        if (!ok) {
            // Give the row back as it was before this block touched it.
            ErrorGuard::run(
                [&] {
                    if (before == Dataset::State::Browse)
                        dataset.cancel();
                    else
                        dataset.setValues(saved);
                },
                m_report);
        }
        first = end;
    }
    if (ok && lastRow == LastRow::Store && dataset.state() != Dataset::State::Browse)
        ok = ErrorGuard::run([&] { dataset.post(); }, m_report);
    if (!ErrorGuard::run([&] { dataset.endBulk(); }, m_report))
        ok = false;
    return ok;
}
