// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "failureof.h"
#include "presentation/itemrenumbering.h"
#include "rowtables.h"
#include "shell/edithistory.h"
#include "shell/rowcommands.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace RowTables;

namespace {

// Checks that undo and redo bring rows back exactly, both in the open dataset and in the stored
// file. The history starts following a dataset before anything is posted. The tests then change
// rows directly or through row commands, and compare what an independent reader finds before,
// after, undone and redone. Two further tests cover a row changed meanwhile through a second
// dataset, and the moments when the steps are dropped. The rows carry Idx 10 to 40, so a
// renumbering shows up in the comparison.
const QList<Row> rows = {item(10, QStringLiteral("甲"), 5), item(20, QStringLiteral("乙"), 1),
    item(30, QStringLiteral("丙"), 6), item(40, QStringLiteral("丁"), 5)};

using Action = std::function<void(Dataset &)>;

QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

/// The stored rows through the independent reader; in SQLite's rowid order a row put back
/// stands at the end, so its rows are compared as a set.
QStringList storedRows(const QTemporaryDir &dir, const QString &form)
{
    const auto read = independentRows(dir.path(), form);
    // Without a reader both snapshots would hold this same marker, so the check that after differs
    // from before fails instead of passing on nothing.
    if (!read)
        return {QStringLiteral("<no reader>")};
    return form == QLatin1String("sqlite") ? sorted(*read) : *read;
}

} // namespace

// Lets QTest carry a lambda as a data column. The macro specialises a Qt template, so it stands
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Action)

class TestEditHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void undoAndRedoRestoreExactly_data();
    void undoAndRedoRestoreExactly();
    void undoOfAnotherProgramsRowIsRefused_data();
    void undoOfAnotherProgramsRowIsRefused();
    void clearedWhenTheRowsAreReadAgain();
};

void TestEditHistory::undoAndRedoRestoreExactly_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("steps");
    // Two posts on two records make two undo steps; the second one empties StdMode, so undo must
    // bring back a value from an empty field.
    const Action edit = [](Dataset &d) {
        d.setRecNo(2);
        d.setFieldText(1, QStringLiteral("改了"));
        d.post();
        d.setRecNo(3);
        d.setFieldText(2, QString());
        d.post();
    };
    // Row 4 is copied before the cursor moves to 2. The insertion and the Idx changes that follow
    // it must count as one step, so that a single undo takes back both.
    const Action paste = [](Dataset &d) {
        d.setRecNo(4);
        const RowBuffer buffer = RowBuffer::ofCurrentRow(d);
        d.setRecNo(2);
        RowCommands(d, true).YJSJ_BDE(buffer, false, false);
    };
    const Action remove = [](Dataset &d) {
        d.setRecNo(2);
        RowCommands(d, true).deleteRow();
    };
    const Action renumber = [](Dataset &d) {
        // The filter matches 甲 and 丁, while the later comparisons use the complete set of four
        // rows.
        d.setFilter(QStringLiteral("StdMode=5"));
        d.setFiltered(true);
        ItemRenumbering(d).run();
    };
    const Action blank = [](Dataset &d) {
        RowCommands(d, true).insertBlank(true);
        d.post();
    };
    for (const char *form : {"paradox", "sqlite"}) {
        const QString f = QString::fromLatin1(form);
        QTest::addRow("%s two cell edits", form) << f << edit << 2;
        QTest::addRow("%s paste and renumbering", form) << f << paste << 1;
        QTest::addRow("%s delete and renumbering", form) << f << remove << 1;
        QTest::addRow("%s renumbering under a filter", form) << f << renumber << 1;
        QTest::addRow("%s blank row", form) << f << blank << 1;
    }
}

void TestEditHistory::undoAndRedoRestoreExactly()
{
    QFETCH(QString, form);
    QFETCH(Action, action);
    QFETCH(int, steps);
    QTemporaryDir dir;
    make(dir.path(), form, QStringLiteral("StdItems"), rows);
    const auto dataset = open(dir.path(), form);
    EditHistory history;
    history.follow(dataset.get());
    // Taken from the file after the history has started following, so it is the state that undoing
    // the steps must reach.
    const QStringList before = storedRows(dir, form);

    action(*dataset);
    const QStringList after = storedRows(dir, form);
    // Guards against an action that changes nothing, for which the undo checks below would pass
    // without proving anything.
    QVERIFY(after != before);
    QCOMPARE(history.undoCount(), steps);

    for (int i = 0; i < steps; ++i)
        history.undo();
    QVERIFY(!history.canUndo());
    QCOMPARE(storedRows(dir, form), before);
    // Sorted on both sides: this compares the dataset's contents, not the order in which it shows
    // the rows.
    QCOMPARE(sorted(datasetRows(*dataset)), sorted(before));

    for (int i = 0; i < steps; ++i)
        history.redo();
    QVERIFY(!history.canRedo());
    QCOMPARE(storedRows(dir, form), after);
    QCOMPARE(sorted(datasetRows(*dataset)), sorted(after));

    // Undone again after the redo, a step still restores the rows.
    history.undo();
    // After the two cell edits a single undo leaves one of them in place, so the starting rows can
    // be expected only in the one-step cases.
    if (steps == 1)
        QCOMPARE(storedRows(dir, form), before);
}

void TestEditHistory::undoOfAnotherProgramsRowIsRefused_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("paradox") << QStringLiteral("paradox");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
}

void TestEditHistory::undoOfAnotherProgramsRowIsRefused()
{
    QFETCH(QString, form);
    QTemporaryDir dir;
    make(dir.path(), form, QStringLiteral("StdItems"), rows);
    const auto dataset = open(dir.path(), form);
    EditHistory history;
    history.follow(dataset.get());
    dataset->setRecNo(2);
    dataset->setFieldText(1, QStringLiteral("我改的"));
    dataset->post();
    {
        // A second dataset on the same storage plays the other program. It overwrites the very
        // record whose edit is about to be undone, and is gone before the undo runs.
        Dataset other(storage(dir.path(), form));
        other.setRecNo(2);
        other.setFieldText(1, QStringLiteral("别人改的"));
        other.post();
    }
    QCOMPARE(failureOf([&] { history.undo(); }), QStringLiteral("Conflict"));
    // The refused step stays in the history, and the other program's name stays in the file.
    QVERIFY(history.canUndo());
    const QStringList stored = storedRows(dir, form);
    QVERIFY2(stored.contains(QStringLiteral("20|别人改的|1")), qPrintable(stored.join(u',')));
    // The failure leaves undo by an exception, so bulk mode and disabled controls have to be ended
    // on that path too.
    QVERIFY(!dataset->inBulk());
    QVERIFY(!dataset->controlsDisabled());
}

void TestEditHistory::clearedWhenTheRowsAreReadAgain()
{
    QTemporaryDir dir;
    make(dir.path(), QStringLiteral("paradox"), QStringLiteral("StdItems"), rows);
    const auto dataset = open(dir.path(), QStringLiteral("paradox"));
    EditHistory history;
    history.follow(dataset.get());
    dataset->setFieldText(1, QStringLiteral("改了"));
    dataset->post();
    QVERIFY(history.canUndo());
    // Reading the rows again drops the steps, although the posted edit itself remains stored.
    dataset->refresh();
    QVERIFY(!history.canUndo());
    // A fresh edit comes first, so that following null is tested after new work and not on a
    // history just emptied.
    dataset->setFieldText(1, QStringLiteral("又改了"));
    dataset->post();
    history.follow(nullptr);
    QVERIFY(!history.canUndo());
}

QTEST_APPLESS_MAIN(TestEditHistory)
#include "tst_edithistory.moc"
