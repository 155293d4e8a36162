// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/paradox/paradoxrecordlist.h"

#include <QList>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Checks ParadoxRecordList against a plain QList of numbers that gets the same changes. record()
// makes number n into a record whose bytes are its digits and whose offset is n, so same() can
// tell from the model alone what each position must hold. One test runs thousands of inserts and
// removals in four position patterns, the other traces a short sequence by hand and checks that a
// copy is independent.
ParadoxRecordList::Record record(int n)
{
    return {QByteArray::number(n), n};
}

// Compares size, bytes and offset at each position, so a record that moved without its offset is
// noticed.
bool same(const ParadoxRecordList &list, const QList<int> &model)
{
    if (list.size() != model.size())
        return false;
    for (qsizetype i = 0; i < model.size(); ++i) {
        if (list.at(i).bytes != QByteArray::number(model.at(i)) || list.at(i).offset != model.at(i))
            return false;
    }
    return true;
}

} // namespace

class TestParadoxRecordList : public QObject
{
    Q_OBJECT

private slots:
    void matchesList_data();
    void matchesList();
    void changeInPlace();
};

void TestParadoxRecordList::matchesList_data()
{
    QTest::addColumn<int>("pattern");
    QTest::newRow("random positions") << 0;
    QTest::newRow("one place") << 1;
    QTest::newRow("walking forward") << 2;
    QTest::newRow("walking back") << 3;
}

void TestParadoxRecordList::matchesList()
{
    QFETCH(int, pattern);
    ParadoxRecordList list;
    QList<int> model;
    // A fixed seed repeats the same steps on each run, so a failing step number can be reproduced.
    QRandomGenerator random(7);
    int next = 0;
    int cursor = 0;
    for (int step = 0; step < 3000; ++step) {
        const int size = int(model.size());
        int pos = 0;
        switch (pattern) {
        case 0:
            // bounded() excludes its limit, so size + 1 allows position size, which is an append.
            pos = int(random.bounded(size + 1));
            break;
        case 1:
            // Stays at 40 once the list has 80 records, so the changes pile up at one spot.
            pos = std::min(size / 2, 40);
            break;
        case 2:
            // Moves three places on and wraps round: at cursor 8 with 9 records, 11 % 10 gives 1.
            cursor = (cursor + 3) % (size + 1);
            pos = cursor;
            break;
        default:
            // Steps back two places and jumps to the end near the front. The list may have shrunk
            // since, hence the min() below.
            cursor = cursor > 2 ? cursor - 2 : size;
            pos = std::min(cursor, size);
            break;
        }
        // Grow for the first half, then mostly shrink, so the gap moves both ways.
        const bool insert = size == 0 || random.bounded(100) < (step < 1500 ? 70 : 35);
        // An empty list forces an insert, so the removal branch has at least one record.
        if (insert) {
            list.insert(pos, record(next));
            model.insert(pos, next++);
        } else {
            // Position size is valid for an insert only; a removal there takes the last record.
            pos = std::min(pos, size - 1);
            list.remove(pos);
            model.removeAt(pos);
        }
        // Comparing the lists at each step would be slow, so it is done at every hundredth and
        // once at the end.
        if (step % 100 == 0)
            QVERIFY2(same(list, model), qPrintable(QStringLiteral("step %1").arg(step)));
    }
    QVERIFY(same(list, model));
}

void TestParadoxRecordList::changeInPlace()
{
    ParadoxRecordList list;
    list.reserve(10);
    for (int i = 0; i < 10; ++i)
        list.append(record(i));
    list.remove(3);
    // After the removal, index 5 holds record 6. The insert at 1 then moves it to 6, where its
    // offset is checked below.
    list[5].bytes = "changed";
    list[5].offset = -1;
    list.insert(1, record(42));
    const QList<QByteArray> expected {"0", "42", "1", "2", "4", "5", "changed", "7", "8", "9"};
    QCOMPARE(list.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(list.at(i).bytes, expected.at(i));
    QCOMPARE(list.at(6).offset, -1);

    // A copy keeps its records when the original changes on.
    const ParadoxRecordList copy = list;
    list.remove(0);
    // Index 0 is now record 42, the one the copy must still hold unchanged at index 1.
    list[0].bytes = "other";
    QCOMPARE(copy.at(1).bytes, QByteArray("42"));
    QCOMPARE(copy.size(), expected.size());
}

QTEST_APPLESS_MAIN(TestParadoxRecordList)
#include "tst_paradoxrecordlist.moc"
