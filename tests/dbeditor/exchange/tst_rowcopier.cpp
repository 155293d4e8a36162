// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/rowcopier.h"

#include "failureof.h"

#include <QTest>

namespace {
// Checks that RowCopier matches the fields of two tables by name and converts a row from the
// source layout to the target layout. The copier is built once from both field lists, and
// convert() then takes a source row and the row number used in messages. field() keeps the layouts
// short by leaving the required flag off. The tests cover the order of the result, the type and
// width of single values, and what an error says.
Field field(const char *name, FieldType type, int size = 0)
{
    return Field {QString::fromLatin1(name), type, size, false};
}
} // namespace

class TestRowCopier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void byName();
    void values_data();
    void values();
    void errorNamesTableRowAndField();
};

void TestRowCopier::byName()
{
    // Another order, another case, a field only the source has and one only the target has.
    const QList<Field> source = {field("NAME", FieldType::Alpha, 30),
        field("Light", FieldType::Number), field("idx", FieldType::Long)};
    const QList<Field> target = {field("Idx", FieldType::Long), field("Name", FieldType::Alpha, 30),
        field("Job", FieldType::Long)};
    const RowCopier copier(QStringLiteral("StdItems"), source, target);
    // Name and Idx are matched without regard to case; Light and Job have no partner.
    QCOMPARE(copier.sharedFields(), 2);
    // The source values follow the source order: 木剑, 3.0 and 7. They come out in the target order
    // as 7, 木剑 and an invalid value for Job, while 3.0 for Light is dropped. The source key 5 is
    // not carried over, and the result has key 0.
    const Row out = copier.convert(Row {{QStringLiteral("木剑"), 3.0, qint64(7)}, 5}, 1);
    QCOMPARE(out.values.size(), 3);
    QCOMPARE(out.values[0], QVariant(qint64(7)));
    QCOMPARE(out.values[1], QVariant(QStringLiteral("木剑")));
    QVERIFY(!out.values[2].isValid());
    QCOMPARE(out.key, 0);
}

void TestRowCopier::values_data()
{
    QTest::addColumn<Field>("from");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Field>("to");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("whole number to Number") << field("V", FieldType::Long) << QVariant(qint64(12))
                                            << field("V", FieldType::Number) << QVariant(12.0);
    QTest::newRow("whole Number to Long") << field("V", FieldType::Number) << QVariant(40.0)
                                          << field("V", FieldType::Long) << QVariant(qint64(40));
    QTest::newRow("null stays null") << field("V", FieldType::Number) << QVariant()
                                     << field("V", FieldType::Short) << QVariant();
    // 13 Chinese characters are 26 GBK bytes: the 18-byte field keeps 9 of them.
    QTest::newRow("text cut to the width")
        << field("V", FieldType::Alpha, 30)
        << QVariant(QStringLiteral("一二三四五六七八九十百千万"))
        << field("V", FieldType::Alpha, 18) << QVariant(QStringLiteral("一二三四五六七八九"));
    // All 25 characters stay, because a Text field sets no width here.
    QTest::newRow("text kept whole in SQL text")
        << field("V", FieldType::Alpha, 30) << QVariant(QStringLiteral("abcdefghijklmnopqrstuvwxy"))
        << field("V", FieldType::Text) << QVariant(QStringLiteral("abcdefghijklmnopqrstuvwxy"));
}

void TestRowCopier::values()
{
    QFETCH(Field, from);
    QFETCH(QVariant, value);
    QFETCH(Field, to);
    QFETCH(QVariant, expected);
    const RowCopier copier(QStringLiteral("T"), {from}, {to});
    const QVariant out = copier.convert(Row {{value}, 0}, 1).values.at(0);
    // A null is an invalid QVariant and has no type or value to compare, so the checks below are
    // skipped for it.
    QCOMPARE(out.isValid(), expected.isValid());
    if (expected.isValid()) {
        // QVariant compares numbers across types, so a qint64 12 would equal 12.0. The type needs
        // a check of its own to prove that the value was converted.
        QCOMPARE(out.typeId(), expected.typeId());
        QCOMPARE(out, expected);
    }
}

void TestRowCopier::errorNamesTableRowAndField()
{
    const RowCopier copier(QStringLiteral("StdItems"),
        {field("Name", FieldType::Alpha, 30), field("Looks", FieldType::Number)},
        {field("Name", FieldType::Alpha, 30), field("Looks", FieldType::Long)});
    QString message;
    try {
        // 1.5 is not a whole number and cannot go into a Long field. The 42 does not affect the
        // conversion; it is there to be named in the message.
        copier.convert(Row {{QStringLiteral("木剑"), 1.5}, 0}, 42);
    } catch (const ToolkitError &error) {
        QCOMPARE(error.kind(), ToolkitError::Kind::InvalidValue);
        message = error.message();
    }
    // The message stays empty if nothing is thrown, so this also fails when the value is accepted.
    QVERIFY2(message.contains(QStringLiteral("StdItems")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("第 42 行")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Looks")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("1.5")), qPrintable(message));
    QCOMPARE(failureOf([&] {
        // 3e9 is whole but above 2,147,483,647, the largest signed 32-bit number, so it is refused
        // for a Long field.
        copier.convert(Row {{QStringLiteral("x"), 3e9}, 0}, 1);
    }),
        QStringLiteral("InvalidValue"));
}

QTEST_APPLESS_MAIN(TestRowCopier)
#include "tst_rowcopier.moc"
