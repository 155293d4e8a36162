// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/dataset.h"
#include "failureof.h"
#include "memorystorage.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The tests address columns by position as well as by name, so the order matters: 0 is Idx, 1 is
// Name, 2 is StdMode.
const QList<Field> fields = {
    {QStringLiteral("Idx"), FieldType::Long, 0, false},
    {QStringLiteral("Name"), FieldType::Alpha, 30, false},
    {QStringLiteral("StdMode"), FieldType::Short, 0, false},
};

// Numbers are kept as qint64 inside the variants, so tests that compare whole variants build them
// with qint64 too.
Row row(qint64 idx, const QString &name, qint64 stdMode)
{
    return Row {{idx, name, stdMode}, 0};
}

/// Idx of every stored row, in file order.
QList<qint64> storedIdx(const MemoryStorage::Shared &shared)
{
    // Reads the storage behind the Dataset, so a row not yet posted does not show up here. A blank
    // Idx would come out as 0.
    QList<qint64> out;
    for (const Row &r : shared.rows)
        out << r.values.value(0).toLongLong();
    return out;
}

/// Idx of every visible row.
QList<qint64> visibleIdx(const Dataset &ds)
{
    // Reads by row number without moving the current row. filterFollowsChanges() relies on that
    // when it goes on editing the same row after a call.
    QList<qint64> out;
    for (int i = 0; i < ds.recordCount(); ++i)
        out << ds.valueAt(i, 0).toLongLong();
    return out;
}
} // namespace

class TestDataset : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void navigation();
    void editAndPost();
    void badTextKeepsValue();
    void insertBeforeCurrent();
    void appendAndCancel();
    void removeClosesGap();
    void removeAllDeletesEveryStoredRow();
    void failedWriteKeepsState();
    void readOnlyRefusesBeforeChanging();
    void filterAndSearch();
    void filterFollowsChanges();
    void badFilterKeepsFilter();
    void suspendedDisplayResetsOnce();
    void unknownRowsCloseTheTable();
    void rowOfStored();

private:
    // Held by both the test and the storage inside m_ds. Through it a test sees what was really
    // written, reads the log of writes, and switches on failures or read-only mode while the
    // Dataset is in use.
    std::shared_ptr<MemoryStorage::Shared> m_shared;
    std::unique_ptr<Dataset> m_ds;
};

// Qt Test calls this before each test function, so no test sees the rows, log or switches left by
// another. The StdMode values 5, 0, 5, 15 are chosen for the filters: StdMode=5 shows file
// positions 0 and 2, with a hidden row between them.
void TestDataset::init()
{
    m_shared = std::make_shared<MemoryStorage::Shared>();
    // The rows go in before the Dataset is built, since the tests use it without a refresh. Rows
    // replaced later behind its back need refresh(), as in removeAllDeletesEveryStoredRow().
    m_shared->rows = {row(1, QStringLiteral("木剑"), 5), row(2, QStringLiteral("金创药"), 0),
        row(3, QStringLiteral("屠龙"), 5), row(4, QStringLiteral("头盔"), 15)};
    m_ds = std::make_unique<Dataset>(std::make_unique<MemoryStorage>(fields, m_shared));
}

void TestDataset::navigation()
{
    QCOMPARE(m_ds->recordCount(), 4);
    // recNo() counts from 1, while valueAt(), isPendingRow() and the positions in the log count
    // from 0.
    QCOMPARE(m_ds->recNo(), 1);
    QCOMPARE(m_ds->fieldIndex(QStringLiteral("stdmode")), 2);
    int seen = 0;
    // eof() turns true only when next() is called on the last row, not on reaching it. Otherwise
    // the loop would count 3 rows instead of 4. The current row stays at 4 after the loop.
    for (m_ds->first(); !m_ds->eof(); m_ds->next())
        ++seen;
    QCOMPARE(seen, 4);
    QCOMPARE(m_ds->recNo(), 4);
    // A number past the end is clamped to the last row.
    m_ds->setRecNo(99);
    QCOMPARE(m_ds->recNo(), 4);
    m_ds->prior();
    QCOMPARE(m_ds->fieldText(QStringLiteral("name")), QStringLiteral("屠龙"));
}

void TestDataset::editAndPost()
{
    m_ds->setRecNo(2);
    // The first change moves the Dataset from Browse to Edit by itself; no call to edit() is
    // needed.
    m_ds->setFieldText(QStringLiteral("Name"), QStringLiteral("强效金创药"));
    QCOMPARE(m_ds->state(), Dataset::State::Edit);
    QCOMPARE(m_shared->rows[1].values[1].toString(), QStringLiteral("金创药")); // not yet posted
    m_ds->setFieldText(2, QString());
    m_ds->next(); // leaving the row posts it
    QCOMPARE(m_ds->state(), Dataset::State::Browse);
    // Two fields were changed but the row is written once. Record 2 is file position 1, hence
    // "update 1".
    QCOMPARE(m_shared->log, QStringList {QStringLiteral("update 1")});
    QCOMPARE(m_shared->rows[1].values[1].toString(), QStringLiteral("强效金创药"));
    QVERIFY(!m_shared->rows[1].values[2].isValid()); // blank, not 0

    // Editing without a change writes nothing.
    m_ds->edit();
    m_ds->post();
    QCOMPARE(m_shared->log.size(), 1);
}

void TestDataset::badTextKeepsValue()
{
    m_ds->setRecNo(1);
    QVERIFY_THROWS_EXCEPTION(ToolkitError, m_ds->setFieldText(2, QStringLiteral("abc")));
    // 40000 is a number but does not fit a Short, whose largest value is 32767. Both texts must be
    // refused before the row enters Edit, so the state is still Browse and there is nothing to
    // post or cancel.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, m_ds->setFieldText(2, QStringLiteral("40000")));
    QCOMPARE(m_ds->fieldText(2), QStringLiteral("5"));
    QCOMPARE(m_ds->state(), Dataset::State::Browse);
    QVERIFY(m_shared->log.isEmpty());
}

void TestDataset::insertBeforeCurrent()
{
    m_ds->setRecNo(3);
    m_ds->insert();
    QCOMPARE(m_ds->recordCount(), 5);
    // The new row takes the place of the current one: record 3 is visible row 2. It already counts
    // in recordCount(), though the storage does not have it until post().
    QVERIFY(m_ds->isPendingRow(2));
    m_ds->setFieldText(0, QStringLiteral("9"));
    m_ds->post();
    QCOMPARE(m_shared->log, QStringList {QStringLiteral("insert 2")});
    QCOMPARE(storedIdx(*m_shared), (QList<qint64> {1, 2, 9, 3, 4}));
    QCOMPARE(m_ds->recNo(), 3);
    QCOMPARE(m_ds->fieldText(0), QStringLiteral("9"));
}

void TestDataset::appendAndCancel()
{
    m_ds->append();
    // The appended row becomes current at once, as record 5 after the four stored ones. Cancelling
    // drops it without a write.
    QCOMPARE(m_ds->recNo(), 5);
    m_ds->cancel();
    QCOMPARE(m_ds->recordCount(), 4);
    QVERIFY(m_shared->log.isEmpty());

    m_ds->append();
    m_ds->setFieldText(1, QStringLiteral("新"));
    m_ds->first(); // moving away posts
    // Position 4 equals the number of stored rows, which means the end of the file.
    QCOMPARE(m_shared->log, QStringList {QStringLiteral("insert 4")});
    QCOMPARE(m_shared->rows.last().values[1].toString(), QStringLiteral("新"));
}

void TestDataset::removeClosesGap()
{
    m_ds->setRecNo(2);
    m_ds->remove();
    QCOMPARE(storedIdx(*m_shared), (QList<qint64> {1, 3, 4}));
    // The row after the removed one becomes current.
    QCOMPARE(m_ds->fieldText(0), QStringLiteral("3"));
    m_ds->last();
    m_ds->remove();
    // The last row has none after it, so the new last row becomes current: Idx 1 and 3 remain, and
    // record 2 is Idx 3.
    QCOMPARE(m_ds->recNo(), 2);
    QCOMPARE(m_ds->fieldText(0), QStringLiteral("3"));
}

void TestDataset::removeAllDeletesEveryStoredRow()
{
    // The filter shows only two rows, to prove that removeAll() works on the stored rows and not
    // just on the visible ones.
    m_ds->setFilter(QStringLiteral("StdMode=5"));
    m_ds->setFiltered(true);
    QCOMPARE(m_ds->recordCount(), 2);
    QList<StoredChange> changes;
    connect(m_ds.get(), &Dataset::stored, this,
        [&](const StoredChange &change) { changes.append(change); });
    m_ds->removeAll();
    QVERIFY(m_shared->rows.isEmpty());
    QCOMPARE(m_ds->recordCount(), 0);
    QCOMPARE(m_ds->storedRowCount(), 0);
    // Told as deletes from the last row to the first, so that undo puts each back in place.
    QCOMPARE(changes.size(), 4);
    // For i = 0 the change is at index 3 and held Idx 4; for i = 3 it is at index 0 and held Idx
    // 1. Going from the end, no delete shifts the position of a row still to be deleted.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(changes[i].kind, StoredChange::Kind::Delete);
        QCOMPARE(changes[i].index, 3 - i);
        QCOMPARE(changes[i].before.value(0), QVariant(qint64(4 - i)));
    }
    QCOMPARE(m_shared->log, (QStringList {"delete 3", "delete 2", "delete 1", "delete 0"}));

    m_shared->rows = {row(9, QStringLiteral("盾"), 5)};
    m_ds->refresh();
    // Set only after the refresh, so the one row is loaded and can be seen to survive the refused
    // removeAll().
    m_shared->readOnly = true;
    QVERIFY_THROWS_EXCEPTION(ToolkitError, m_ds->removeAll());
    QCOMPARE(m_ds->storedRowCount(), 1);
}

void TestDataset::failedWriteKeepsState()
{
    m_shared->failWrites = true;
    m_ds->setFieldText(1, QStringLiteral("x"));
    // A failed post keeps both the Edit state and the typed text, so that the user can try again
    // or cancel.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, m_ds->post());
    QCOMPARE(m_ds->state(), Dataset::State::Edit);
    QCOMPARE(m_ds->fieldText(1), QStringLiteral("x"));
    // Posted again, the row is written over the stored row it was read as.
    m_shared->failWrites = false;
    m_ds->post();
    QCOMPARE(m_shared->rows[0].values.value(1), QVariant(QStringLiteral("x")));
    m_shared->failWrites = true;
    m_ds->setFieldText(1, QStringLiteral("y"));
    QVERIFY_THROWS_EXCEPTION(ToolkitError, m_ds->post());
    // Cancel goes back to what was last stored, the "x" of the successful post, and not to the
    // name the row had at the start.
    m_ds->cancel();
    QCOMPARE(m_ds->fieldText(1), QStringLiteral("x"));

    // Writes still fail here, so the row must stay in view as well as in the storage.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, m_ds->remove());
    QCOMPARE(m_ds->recordCount(), 4);
}

void TestDataset::readOnlyRefusesBeforeChanging()
{
    // The switch is set after the Dataset was built and takes effect without a refresh.
    m_shared->readOnly = true;
    QVERIFY(m_ds->isReadOnly());
    // The refusal comes at the first change and not at post(), so no text is typed in vain and no
    // pending row is left behind.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, m_ds->setFieldText(1, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(ToolkitError, m_ds->insert());
    QVERIFY_THROWS_EXCEPTION(ToolkitError, m_ds->remove());
    QCOMPARE(m_ds->state(), Dataset::State::Browse);
    QCOMPARE(m_ds->recordCount(), 4);
    QCOMPARE(m_ds->fieldText(1), QStringLiteral("木剑"));
}

void TestDataset::filterAndSearch()
{
    m_ds->setFilter(QStringLiteral("StdMode=5 or StdMode=15"));
    QCOMPARE(m_ds->recordCount(), 4); // not in force until switched on
    m_ds->setFiltered(true);
    QCOMPARE(visibleIdx(*m_ds), (QList<qint64> {1, 3, 4}));
    // The search narrows the filtered rows further: of 1, 3 and 4 only the name of 3 contains the
    // text. An empty search text hides nothing.
    m_ds->setSearchText(QStringLiteral("龙"));
    QCOMPARE(visibleIdx(*m_ds), (QList<qint64> {3}));
    m_ds->setSearchText(QString());
    m_ds->setFiltered(false);
    QCOMPARE(m_ds->recordCount(), 4);
}

void TestDataset::filterFollowsChanges()
{
    m_ds->setFilter(QStringLiteral("StdMode=5"));
    m_ds->setFiltered(true);
    QCOMPARE(visibleIdx(*m_ds), (QList<qint64> {1, 3}));

    // Insert before the second visible row: file position 2.
    m_ds->setRecNo(2);
    m_ds->insert();
    m_ds->setFieldText(0, QStringLiteral("7"));
    // This value lets the new row pass the filter, so it stays visible and current after the post.
    // The edit that follows depends on that.
    m_ds->setFieldText(2, QStringLiteral("5"));
    m_ds->post();
    QCOMPARE(storedIdx(*m_shared), (QList<qint64> {1, 2, 7, 3, 4}));
    QCOMPARE(visibleIdx(*m_ds), (QList<qint64> {1, 7, 3}));

    // A row posted out of the filter leaves the view.
    m_ds->setFieldText(2, QStringLiteral("6"));
    m_ds->post();
    QCOMPARE(visibleIdx(*m_ds), (QList<qint64> {1, 3}));

    // Deleting a visible row keeps the others addressed right.
    m_ds->first();
    m_ds->remove();
    QCOMPARE(visibleIdx(*m_ds), (QList<qint64> {3}));
    QCOMPARE(storedIdx(*m_shared), (QList<qint64> {2, 7, 3, 4}));
    // Idx 3 is the only visible row and has moved from file position 3 to 2 with the delete. Had
    // the view kept the old position, this edit would be written over Idx 4.
    m_ds->setFieldText(1, QStringLiteral("改"));
    m_ds->post();
    QCOMPARE(m_shared->rows[2].values[1].toString(), QStringLiteral("改"));
}

void TestDataset::badFilterKeepsFilter()
{
    m_ds->setFilter(QStringLiteral("StdMode=0"));
    m_ds->setFiltered(true);
    // No column is called Colour, so the new filter is refused before it replaces the old one.
    // Both the filter text and the visible rows stay as they were.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, m_ds->setFilter(QStringLiteral("Colour=1")));
    QCOMPARE(m_ds->filter(), QStringLiteral("StdMode=0"));
    QCOMPARE(visibleIdx(*m_ds), (QList<qint64> {2}));
}

void TestDataset::suspendedDisplayResetsOnce()
{
    QSignalSpy resets(m_ds.get(), &Dataset::rowsReset);
    QSignalSpy changes(m_ds.get(), &Dataset::rowChanged);
    QSignalSpy moves(m_ds.get(), &Dataset::currentChanged);
    // From here on signals are held back. The end of the bulk group does not release them; only
    // enableControls() does, with one reset and one move for all three appended rows.
    m_ds->disableControls();
    m_ds->beginBulk();
    QCOMPARE(m_shared->bulkDepth, 1);
    for (int i = 0; i < 3; ++i) {
        m_ds->append();
        m_ds->setFieldText(0, QString::number(10 + i));
        m_ds->post();
    }
    m_ds->endBulk();
    QCOMPARE(resets.size(), 0);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(moves.size(), 0);
    m_ds->enableControls();
    QCOMPARE(resets.size(), 1);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(m_ds->recordCount(), 7);
}

void TestDataset::unknownRowsCloseTheTable()
{
    // This storage cannot tell what a failed group left, and the table cannot be read: no row
    // shown could be trusted, so the table closes, saying why, until it can be read again.
    QSignalSpy closings(m_ds.get(), &Dataset::closedChanged);
    m_ds->beginBulk();
    // This delete succeeds inside the group, which is why the log below holds "delete 0" and
    // nothing else.
    m_ds->remove();
    m_shared->failWrites = true;
    // Both switches are needed: the failed write makes the rows uncertain, and the failed read
    // keeps them from being loaded afresh.
    m_shared->failReads = true;
    m_ds->setFieldText(1, QStringLiteral("改"));
    QVERIFY_THROWS_EXCEPTION(ToolkitError, m_ds->post());
    // The group is still ended after the failure, so that each beginBulk() has its endBulk().
    m_ds->endBulk();

    QVERIFY(m_ds->isClosed());
    QCOMPARE(closings.size(), 1);
    QCOMPARE(m_ds->recordCount(), 0);
    QCOMPARE(m_ds->storedRowCount(), 0);
    QVERIFY(m_ds->isReadOnly());
    QVERIFY2(m_ds->readOnlyReason().contains(QStringLiteral("已关闭")),
        qPrintable(m_ds->readOnlyReason()));
    // The reason must also carry the text of the read error, not just say that the table is
    // closed.
    QVERIFY2(m_ds->readOnlyReason().contains(QStringLiteral("table locked")),
        qPrintable(m_ds->readOnlyReason()));
    // Writing would work again now, so the refusals below come from the closed state alone. The
    // log shows that neither call reached the storage.
    m_shared->failWrites = false;
    QCOMPARE(failureOf([&] { m_ds->append(); }), QStringLiteral("ReadOnly"));
    QCOMPARE(failureOf([&] { m_ds->removeStoredRow(0); }), QStringLiteral("ReadOnly"));
    QCOMPARE(m_shared->log, QStringList {QStringLiteral("delete 0")});

    m_shared->failReads = false;
    m_ds->refresh();
    QVERIFY(!m_ds->isClosed());
    // The signal is sent for reopening as well as for closing, so a listener has to ask isClosed()
    // which one it was.
    QCOMPARE(closings.size(), 2);
    QCOMPARE(storedIdx(*m_shared), (QList<qint64> {2, 3, 4}));
    QCOMPARE(m_ds->recordCount(), 3);
    QCOMPARE(m_ds->fieldText(0), QStringLiteral("2"));
}

void TestDataset::rowOfStored()
{
    // Every stored row is its own visible row while nothing hides any.
    for (int index = 0; index < 4; ++index)
        QCOMPARE(m_ds->rowOfStored(index), index);
    // A position outside the file gives -1, the same answer as for a row hidden by the filter.
    QCOMPARE(m_ds->rowOfStored(4), -1);
    QCOMPARE(m_ds->rowOfStored(-1), -1);

    m_ds->setFilter(QStringLiteral("StdMode=5 or StdMode=15"));
    m_ds->setFiltered(true);
    const QList<int> filtered
        = {m_ds->rowOfStored(0), m_ds->rowOfStored(1), m_ds->rowOfStored(2), m_ds->rowOfStored(3)};
    // File position 1 has StdMode 0 and is hidden. The rows after it move up by one, so positions
    // 2 and 3 are visible rows 1 and 2.
    QCOMPARE(filtered, (QList<int> {0, -1, 1, 2}));
    for (int index = 0; index < 4; ++index) {
        const int row = m_ds->rowOfStored(index);
        if (row >= 0)
            QCOMPARE(m_ds->valueAt(row, 0), m_shared->rows[index].values[0]);
    }

    // A row being inserted stands before the row at its place, so that row is one further on.
    m_ds->setRecNo(2);
    // The filter is still on, so record 2 is file position 2. The pending row takes visible row 1
    // and pushes positions 2 and 3 down to rows 2 and 3; position 0 lies before it and keeps its
    // row. Cancelling takes the shift back.
    m_ds->insert();
    QCOMPARE(m_ds->rowOfStored(0), 0);
    QCOMPARE(m_ds->rowOfStored(2), 2);
    QCOMPARE(m_ds->rowOfStored(3), 3);
    QCOMPARE(m_ds->valueAt(m_ds->rowOfStored(3), 0), QVariant(qint64(4)));
    m_ds->cancel();
    QCOMPARE(m_ds->rowOfStored(3), 2);
}

// The signals are received within the emitting call, so the tests need no application object or
// event loop.
QTEST_APPLESS_MAIN(TestDataset)
#include "tst_dataset.moc"
