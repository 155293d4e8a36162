// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/packedrow.h"
#include "data/rowstore.h"
#include "data/rowvalues.h"

#include <QDate>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

// Checks that values packed into bytes come back with their type and content, in a single packed
// row and in a RowStore holding thousands of rows with their keys. The RowStore test makes each
// change to a plain list as well and compares the two at the end. The other tests cover reading
// fields out of order, the packed size, and texts made directly from packed bytes, which must
// match unpacking a value and passing it to valueText.
class TestRowStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valuesComeBackTyped_data();
    void valuesComeBackTyped();
    void rowChangesKeepTheOthers();
    void valuesInAnyOrder();
    void smallNumbersPackSmall();
    void textsAsValueTextGivesThem();
};

void TestRowStore::valuesComeBackTyped_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    const auto same
        = [](const char *name, const QVariant &value) { QTest::newRow(name) << value << value; };
    same("null", QVariant());
    same("zero", QVariant(qint64(0)));
    same("negative", QVariant(qint64(-32767)));
    same("largest", QVariant(std::numeric_limits<qint64>::max()));
    same("smallest", QVariant(std::numeric_limits<qint64>::min()));
    // Equal in value to an integer, but it must still come back as a double.
    same("whole double", QVariant(1234.0));
    same("negative whole double", QVariant(-7.0));
    same("fraction", QVariant(0.1));
    same("beyond exact whole doubles", QVariant(1e300));
    // Negative zero compares equal to zero, so a lost sign shows only in the separate signbit
    // check.
    same("negative zero", QVariant(-0.0));
    same("text", QVariant(QStringLiteral("屠龙刀 Dragon")));
    // This character takes two UTF-16 units in a QString, a surrogate pair that has to survive
    // together.
    same("text beyond U+FFFF", QVariant(QStringLiteral("\U0001F600")));
    // Empty text must stay a string and not turn into null.
    same("empty text", QVariant(QStringLiteral("")));
    // The length is given explicitly because the data begins with a zero byte, which would
    // otherwise end it.
    same("bytes", QVariant(QByteArray("\x00\xFF\x80", 3)));
    same("true", QVariant(true));
    same("false", QVariant(false));
    same("date", QVariant(QDate(2001, 2, 3)));
    QTest::newRow("int becomes qint64") << QVariant(int(42)) << QVariant(qint64(42));
    // 1.5 is exact in both float and double, so widening leaves no rounding difference.
    QTest::newRow("float becomes double") << QVariant(1.5f) << QVariant(1.5);
}

void TestRowStore::valuesComeBackTyped()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // Between other values, so that skipping over it is checked too.
    QByteArray packed;
    PackedRow::append(packed, {QVariant(QStringLiteral("前")), value, QVariant(qint64(9))});
    const QVariant back = PackedRow::value(packed, 1);
    // QVariant can call numbers of different types equal, so the type is compared on its own
    // first.
    QCOMPARE(back.typeId(), expected.typeId());
    QCOMPARE(back, expected);
    if (expected.typeId() == QMetaType::Double)
        QCOMPARE(std::signbit(back.toDouble()), std::signbit(expected.toDouble()));
    // If the tested value were skipped by the wrong length, this 9 would be misread.
    QCOMPARE(PackedRow::value(packed, 2), QVariant(qint64(9)));
    // Reading past the last field gives an invalid value, not an error.
    QVERIFY(!PackedRow::value(packed, 3).isValid());
    QCOMPARE(PackedRow::values(packed).size(), 3);
}

void TestRowStore::rowChangesKeepTheOthers()
{
    RowStore store;
    QList<Row> model;
    for (int i = 0; i < 20000; ++i) {
        // Keys start at 1000, so a key mixed up with a row index is noticed.
        const Row row {{qint64(i), QStringLiteral("行%1").arg(i).repeated(8), i * 0.5}, 1000 + i};
        store.append(row.values, row.key);
        model.append(row);
    }
    // Enough replacing to make the store compact its buffer several times over.
    for (int round = 0; round < 3; ++round) {
        // Only even rows are replaced, so the odd ones between them show whether moving data
        // damaged its neighbours. Row 4, for example, goes from key 1004 to key 4 and its last
        // value becomes null.
        for (int i = 0; i < model.size(); i += 2) {
            const Row row {
                {qint64(-i), QStringLiteral("改%1-%2").arg(round).arg(i).repeated(8), QVariant()},
                i};
            store.replace(i, row);
            model[i] = row;
        }
    }
    const Row inserted {{qint64(77), QStringLiteral("新"), 1.25}, 5};
    store.insert(10, inserted);
    model.insert(10, inserted);
    // Both ends are removed after the insertion, so the rows in between must shift exactly as they
    // do in the list.
    store.remove(0);
    model.removeFirst();
    store.remove(store.size() - 1);
    model.removeLast();

    QCOMPARE(store.size(), model.size());
    // Each row is read in three ways, as a whole, by single value and through the values view, and
    // all must agree.
    for (qsizetype i = 0; i < model.size(); ++i) {
        const Row row = store.row(i);
        QCOMPARE(row.values, model[i].values);
        QCOMPARE(row.key, model[i].key);
        QCOMPARE(store.value(i, 1), model[i].values[1]);
        QCOMPARE(store.values(i).value(2), model[i].values[2]);
    }
}

void TestRowStore::valuesInAnyOrder()
{
    // A filter reads a packed row's fields in whatever order its conditions name them.
    const QList<QVariant> values {qint64(1), QStringLiteral("二"), 3.5, QVariant(), qint64(5)};
    QByteArray packed;
    PackedRow::append(packed, values);
    const RowValues row(packed);
    // The order repeats a field, jumps ahead and goes back, so a reader that remembers its
    // position must cope with each. Index 9 is past the end, where both sides give an invalid
    // value.
    for (int field : {2, 2, 4, 0, 3, 1, 4, 9, 1})
        QCOMPARE(row.value(field), values.value(field));
}

void TestRowStore::smallNumbersPackSmall()
{
    // A 58-field item row of small numbers and a name: what a big table costs per row.
    QList<QVariant> values {qint64(12345), QStringLiteral("物品12345")};
    // Every third value is a whole double, so these must pack small as well as the integers.
    for (int f = 2; f < 58; ++f)
        values.append(f % 3 == 0 ? QVariant(double(f)) : QVariant(qint64(f)));
    QByteArray packed;
    PackedRow::append(packed, values);
    // At eight bytes each, the 57 numbers alone would take 456 bytes, so the limit holds only if
    // small values get a short form. A failure prints the real size.
    QVERIFY2(packed.size() <= 140, qPrintable(QString::number(packed.size())));
}

void TestRowStore::textsAsValueTextGivesThem()
{
    // Every field type against values of every kind, the boundaries of whole numbers written
    // with all digits among them; one list reused, as an export reads row after row.
    const QList<FieldType> types {FieldType::Alpha, FieldType::Short, FieldType::Long,
        FieldType::AutoInc, FieldType::Number, FieldType::Money, FieldType::Logical,
        FieldType::Date, FieldType::Integer, FieldType::Real, FieldType::Text, FieldType::Blob};
    QList<Field> fields;
    for (const FieldType type : types)
        fields.append({QStringLiteral("F%1").arg(fields.size()), type, 0, false});
    const QList<QVariant> values {QVariant(), qint64(0), qint64(-42), qint64(999999999999999),
        qint64(1000000000000000), qint64(-999999999999999), qint64(-1000000000000000),
        std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), 1234.0, -7.0,
        999999999999999.0, 1e15, -1e15, 9007199254740991.0, 0.1, -0.0, 1e300,
        QStringLiteral("屠龙刀 Dragon"), QStringLiteral(""), QStringLiteral("42"),
        QStringLiteral("\U0001F600"), QByteArray("\x00\xFF", 2), true, false, QDate(2001, 2, 3),
        qint64(1)};
    QStringList texts;
    for (const QVariant &value : values) {
        QByteArray packed;
        // The same value fills all twelve fields, so one packed row tries it against each field
        // type.
        PackedRow::append(packed, QList<QVariant>(fields.size(), value));
        PackedRow::texts(packed, fields, texts);
        QCOMPARE(texts.size(), fields.size());
        for (qsizetype f = 0; f < fields.size(); ++f) {
            const QString expected = valueText(PackedRow::value(packed, int(f)), fields[f].type);
            QVERIFY2(texts[f] == expected,
                qPrintable(QStringLiteral("%1 as type %2: %3, not %4")
                               .arg(value.toString())
                               .arg(int(fields[f].type))
                               .arg(texts[f], expected)));
        }
    }
    // A row shorter than the fields: the rest are empty.
    QByteArray packed;
    // The list still holds twelve texts from the last pass, so fields 2 to 11 must be emptied, not
    // merely left alone.
    PackedRow::append(packed, {QStringLiteral("名"), qint64(5)});
    PackedRow::texts(packed, fields, texts);
    QCOMPARE(texts.mid(0, 3), (QStringList {QStringLiteral("名"), QStringLiteral("5"), {}}));
    QVERIFY(std::all_of(
        texts.cbegin() + 2, texts.cend(), [](const QString &t) { return t.isEmpty(); }));
}

QTEST_APPLESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
