// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"
#include "common/toolkiterror.h"
#include "data/field.h"

#include <QDate>
#include <QTest>

// Checks both directions of field conversion: valueFromText turns typed text into a typed value,
// and valueText turns a value back into text. Each test method runs once per row of its _data
// partner. Accepted and refused texts are kept apart, because a refusal is a ToolkitError whose
// kind and message are checked as well.
class TestField : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromText_data();
    void fromText();
    void refused_data();
    void refused();
    void text_data();
    void text();
};

namespace {
// Each field is called F, the name refused() looks for in the error message. The size is given
// only for Alpha fields, where it limits the text in bytes.
Field field(FieldType type, int size = 0)
{
    return Field {QStringLiteral("F"), type, size, false};
}
} // namespace

void TestField::fromText_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    // Empty text clears a field, so a number field gives null and not 0; a typed 0 must stay a
    // value.
    QTest::newRow("empty is null") << field(FieldType::Long) << QString() << QVariant();
    QTest::newRow("empty alpha is null") << field(FieldType::Alpha, 30) << QString() << QVariant();
    QTest::newRow("zero is not null")
        << field(FieldType::Short) << QStringLiteral("0") << QVariant(qint64(0));
    // The lowest Short accepted: one less, -32768, is in the refused list although it would fit in
    // 16 bits.
    QTest::newRow("short bound") << field(FieldType::Short) << QStringLiteral("-32767")
                                 << QVariant(qint64(-32767));
    QTest::newRow("blanks around")
        << field(FieldType::Long) << QStringLiteral(" 12 ") << QVariant(qint64(12));
    QTest::newRow("number") << field(FieldType::Number) << QStringLiteral("1.5") << QVariant(1.5);
    // Integer takes more than 32 bits, whereas a Long already refuses 2147483648.
    QTest::newRow("sqlite integer") << field(FieldType::Integer) << QStringLiteral("9000000000")
                                    << QVariant(qint64(9000000000));
    // Two Chinese characters take two bytes each in GBK, so they fill the four bytes exactly.
    QTest::newRow("alpha fits") << field(FieldType::Alpha, 4) << QStringLiteral("屠龙")
                                << QVariant(QStringLiteral("屠龙"));
    // Five bytes hold two characters; half of the third would be left, so it goes whole.
    QTest::newRow("alpha cut at character") << field(FieldType::Alpha,
        5) << QStringLiteral("屠龙刀") << QVariant(QStringLiteral("屠龙"));
    // The letter takes one byte and the first Chinese character two, three in all; the second
    // would make five, over the limit of four, so it is dropped whole.
    QTest::newRow("alpha cut mixed")
        << field(FieldType::Alpha, 4) << QStringLiteral("a屠龙") << QVariant(QStringLiteral("a屠"));
    QTest::newRow("logical") << field(FieldType::Logical) << QStringLiteral("True")
                             << QVariant(true);
    QTest::newRow("date") << field(FieldType::Date) << QStringLiteral("2020-09-08")
                          << QVariant(QDate(2020, 9, 8));
}

void TestField::fromText()
{
    QFETCH(Field, field);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QCOMPARE(valueFromText(field, text), value);
}

void TestField::refused_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("letters in integer") << field(FieldType::Long) << QStringLiteral("12a");
    QTest::newRow("decimals in integer") << field(FieldType::Long) << QStringLiteral("12.5");
    QTest::newRow("short too big") << field(FieldType::Short) << QStringLiteral("32768");
    QTest::newRow("short blank marker") << field(FieldType::Short) << QStringLiteral("-32768");
    QTest::newRow("long too big") << field(FieldType::Long) << QStringLiteral("2147483648");
    QTest::newRow("not a number") << field(FieldType::Number) << QStringLiteral("abc");
    // Text-to-double conversion can read this spelling as a valid infinity, so a conversion that
    // succeeds is not enough to accept the text.
    QTest::newRow("infinite") << field(FieldType::Number) << QStringLiteral("inf");
    // The length is no reason to refuse here: the field has room for 30 bytes. Text that is too
    // long is cut, but text that cannot be encoded is refused.
    QTest::newRow("no GBK form") << field(FieldType::Alpha, 30) << QStringLiteral("안녕");
    QTest::newRow("blob") << field(FieldType::Blob) << QStringLiteral("x");
}

void TestField::refused()
{
    QFETCH(Field, field);
    QFETCH(QString, text);
    try {
        valueFromText(field, text);
        // Reached only if nothing was thrown; the macro records the failure and leaves the method.
        QFAIL("accepted");
    } catch (const ToolkitError &error) {
        QCOMPARE(error.kind(), ToolkitError::Kind::InvalidValue);
        QVERIFY(error.message().contains(QStringLiteral("F")));
        QVERIFY(error.message().contains(text));
    }
}

void TestField::text_data()
{
    QTest::addColumn<QVariant>("value");
    // The type travels as an int and text() casts it back to FieldType.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QVariant() << int(FieldType::Long) << QString();
    // A whole double is written without a decimal point or trailing zeros.
    QTest::newRow("whole double") << QVariant(120.0) << int(FieldType::Number)
                                  << QStringLiteral("120");
    QTest::newRow("fraction") << QVariant(0.25) << int(FieldType::Number) << QStringLiteral("0.25");
    QTest::newRow("negative") << QVariant(-3.5) << int(FieldType::Real) << QStringLiteral("-3.5");
    QTest::newRow("zero") << QVariant(qint64(0)) << int(FieldType::Short) << QStringLiteral("0");
    // A value that does not match the column's type is shown as it stands, not dropped or turned
    // into 0.
    QTest::newRow("text in integer column")
        << QVariant(QStringLiteral("x1")) << int(FieldType::Integer) << QStringLiteral("x1");
}

void TestField::text()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(valueText(value, FieldType(type)), text);
}

QTEST_APPLESS_MAIN(TestField)
#include "tst_field.moc"
