// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "presentation/integertext.h"

#include <QTest>

// Checks the strict reading of 32-bit integers from text: which spellings are accepted, which are
// refused with an InvalidValue error, and how integerOrZero() differs by taking empty text as 0.
class TestIntegerText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valid_data();
    void valid();
    void invalid_data();
    void invalid();
    void orZero();
};

void TestIntegerText::valid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("plain") << "15999" << 15999;
    QTest::newRow("negative") << "-1500" << -1500;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("maximum") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so the plain literal would
    // be the negation of a wider type.
    QTest::newRow("minimum") << "-2147483648" << int(-2147483647 - 1);
}

void TestIntegerText::valid()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(integerFromText(text), value);
}

void TestIntegerText::invalid_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("sign only") << "-";
    QTest::newRow("decimal") << "1.5";
    QTest::newRow("leading blank") << " 1";
    QTest::newRow("trailing blank") << "1 ";
    QTest::newRow("letters") << "12a";
    QTest::newRow("above maximum") << "2147483648";
    QTest::newRow("below minimum") << "-2147483649";
    QTest::newRow("far too long") << "99999999999999999999999";
    // These count as digits in Unicode, yet just the ASCII digits are accepted.
    QTest::newRow("full-width digits") << "１２";
}

void TestIntegerText::invalid()
{
    QFETCH(QString, text);
    try {
        integerFromText(text, QStringLiteral("Shape"));
        // Reached only when nothing was thrown; QFAIL records the failure and leaves the test
        // function.
        QFAIL("the text must be refused");
    } catch (const ToolkitError &error) {
        QCOMPARE(error.kind(), ToolkitError::Kind::InvalidValue);
        QVERIFY(error.message().contains(QLatin1String("Shape")));
    }
}

void TestIntegerText::orZero()
{
    // Empty text is the one exception made here; "x" below still throws as it does for
    // integerFromText().
    QCOMPARE(integerOrZero(QString()), 0);
    QCOMPARE(integerOrZero(QStringLiteral("12")), 12);
    QVERIFY_THROWS_EXCEPTION(ToolkitError, integerOrZero(QStringLiteral("x")));
}

QTEST_APPLESS_MAIN(TestIntegerText)
#include "tst_integertext.moc"
