// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/unitexpcalc.h"

#include <QTest>

#include <limits>

// Results are compared as 15-digit text: that is the form every step hands on, and it keeps the
// expected values exact.
class TestUnitExpCalc : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first to fill a table, then the slot without the ending
    // once per row.
    void formatGeneral_data();
    void formatGeneral();
    void arithmetic_data();
    void arithmetic();
    void functions_data();
    void functions();
    void wageTaxBands_data();
    void wageTaxBands();
    void syntaxErrors_data();
    void syntaxErrors();
    void evaluationErrors_data();
    void evaluationErrors();
    void checkExpression_data();
    void checkExpression();
    void replaceConstants_data();
    void replaceConstants();
    void addConstantsValidation_data();
    void addConstantsValidation();
    // One sequence instead of a table: later steps depend on constants that earlier ones stored.
    void addConstantsUpdatesAndFeedsEvaluation();

private:
    // Kept out of the slots section because Qt Test runs private slots as tests of their own.
    // These are called from inside a test, where the current data row can be fetched.
    void verifySuccess();
    void addFailureColumns();
    void verifyFailure();
};

namespace {

// The 15-digit text of the result, or empty text when the evaluation failed.
QString evaluate(const QString &expression, bool *ok, QString *message)
{
    // On failure the text is empty, so this starting value never reaches a comparison.
    double result = 0;
    *ok = CalcExpression(expression, result, *message);
    return *ok ? formatGeneral15(result) : QString();
}

} // namespace

void TestUnitExpCalc::formatGeneral_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << "0";
    // The sign of a negative zero is dropped; "-0" must not appear.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("whole") << 420.0 << "420";
    QTest::newRow("one third") << 1.0 / 3 << "0.333333333333333";
    // The digits after the fifteenth are 66..., so the last one kept goes up to 7. One third, with
    // 33..., stays as it is.
    QTest::newRow("two thirds rounds up") << 2.0 / 3 << "0.666666666666667";
    // The double sum is 0.30000000000000004. Its surplus lies past the fifteenth digit, and the
    // zeros left at the end are cut.
    QTest::newRow("binary noise dropped") << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative fraction") << -1234.5 << "-1234.5";
    // The fixed form reaches down to 0.00001 and changes to an exponent one decade lower. That is
    // not the rule of printf's %.15g, which would write this value as 1e-05.
    QTest::newRow("smallest fixed") << 0.00001 << "0.00001";
    QTest::newRow("below fixed range") << 0.000001 << "1E-6";
    QTest::newRow("small mantissa") << 1.23456789012345678e-7 << "1.23456789012346E-7";
    QTest::newRow("largest fixed") << 999999999999999.0 << "999999999999999";
    // Rounding to 15 digits comes before the choice of form: 999999999999999.9 becomes
    // 1000000000000000, which has 16 digits and so takes the exponent form.
    QTest::newRow("rounds up to 1E15") << 999999999999999.9 << "1E15";
    QTest::newRow("1E15") << 1e15 << "1E15";
    QTest::newRow("1E20") << 1e20 << "1E20";
    QTest::newRow("negative scientific") << -1.5e20 << "-1.5E20";
    // Digits beyond the fifteenth are rounded away even for whole numbers: 1.2345678901234567
    // becomes 1.23456789012346. The exponent has no plus sign and no padding.
    QTest::newRow("17 digits") << 12345678901234567.0 << "1.23456789012346E16";
    QTest::newRow("three-digit exponent") << 1e300 << "1E300";
    // The smallest positive double still gets 15 digits, although its binary precision is a single
    // bit.
    QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min()
                              << "4.94065645841247E-324";
}

void TestUnitExpCalc::formatGeneral()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatGeneral15(value), text);
}

void TestUnitExpCalc::arithmetic_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    // Values travel as 15-digit text between steps.
    QTest::newRow("one third times three") << "1/3*3"
                                           << "0.999999999999999";
    // The root is handed on as 1.4142135623731, slightly above the true value, so its square ends
    // in 1 at the fourteenth decimal instead of being 2.
    QTest::newRow("root two squared") << "sqrt(2)^2"
                                      << "2.00000000000001";
    QTest::newRow("item description") << "120*35/10"
                                      << "420";
    QTest::newRow("decimal sum") << "0.1+0.2"
                                 << "0.3";
    QTest::newRow("blanks removed") << " 1 + 2 * 3 "
                                    << "7";
    QTest::newRow("leading zeros") << "007.50*2"
                                   << "15";

    // Precedence and associativity.
    QTest::newRow("product first") << "2+3*4"
                                   << "14";
    QTest::newRow("parentheses") << "(2+3)*4"
                                 << "20";
    // Grouped from the left this is (8/4)/2 = 1; from the right it would be 4. The subtraction row
    // works the same way, 3 against 9.
    QTest::newRow("division left") << "8/4/2"
                                   << "1";
    QTest::newRow("subtraction left") << "10-4-3"
                                      << "3";
    // Powers group from the left too, unlike the usual mathematical reading: (2^3)^2 = 64, not 2^9
    // = 512.
    QTest::newRow("power left") << "2^3^2"
                                << "64";
    QTest::newRow("power before product") << "2*3^2"
                                          << "18";
    QTest::newRow("nested groups") << "((1+2)*(3+4))/7"
                                   << "3";

    // Unary signs bind tighter than every binary and postfix operator.
    QTest::newRow("times minus") << "2*-3"
                                 << "-6";
    // The first minus is the operation and the second a sign, giving 2-(-3) = 5. A run of signs,
    // as in the next row, cancels pair by pair.
    QTest::newRow("minus minus") << "2--3"
                                 << "5";
    QTest::newRow("double unary") << "2*--3"
                                  << "6";
    QTest::newRow("leading plus") << "+5"
                                  << "5";
    QTest::newRow("times plus") << "2*+3"
                                << "6";
    QTest::newRow("plus minus") << "2*+-3"
                                << "-6";
    QTest::newRow("minus group") << "-(2+3)"
                                 << "-5";
    // The sign belongs to the base, so this is (-2)^2 = 4. Many languages would give -4, so a
    // change of precedence shows here first.
    QTest::newRow("minus base") << "-2^2"
                                << "4";
    QTest::newRow("minus exponent") << "2^-2"
                                    << "0.25";
    QTest::newRow("minus function") << "-sqrt(4)"
                                    << "-2";
    QTest::newRow("minus nested") << "-(-(2))"
                                  << "2";

    // Postfix operators apply to the whole operand before them.
    QTest::newRow("percent") << "5%"
                             << "0.05";
    // The sign is applied first, then the percent: (-50)% is -0.5. The order makes no difference
    // here, but it does for a factorial, where -3! is refused.
    QTest::newRow("minus percent") << "-50%"
                                   << "-0.5";
    // Percent divides the operand before it by 100, just the 5 and not the product so far:
    // 200*0.05 = 10.
    QTest::newRow("percent of product") << "200*5%"
                                        << "10";
    QTest::newRow("double percent") << "50%%"
                                    << "0.005";
    QTest::newRow("factorial") << "5!"
                               << "120";
    QTest::newRow("sum then factorial") << "2+3!"
                                        << "8";
    // The factorial is taken before the power, so this is 2^6 = 64. The other order would be 8! =
    // 40320.
    QTest::newRow("power of factorial") << "2^3!"
                                        << "64";
    // Two factorials one after the other, (3!)! = 6! = 720, not the mathematical double factorial,
    // which would be 3.
    QTest::newRow("double factorial") << "3!!"
                                      << "720";
    QTest::newRow("group factorial") << "(1+2)!"
                                     << "6";
    // 150 is the highest operand accepted; evaluationErrors_data() has the refusal of 151.
    QTest::newRow("largest factorial") << "150!"
                                       << "5.71338395644586E262";

    // Power rules.
    QTest::newRow("zero exponent") << "0^0"
                                   << "1";
    QTest::newRow("zero base") << "0^3"
                               << "0";
    // A negative base is allowed with a whole exponent, whose parity decides the sign. With a
    // fractional exponent evaluation fails, as the run-time faults further down show.
    QTest::newRow("negative base odd") << "(-2)^3"
                                       << "-8";
    QTest::newRow("negative base reciprocal") << "(-2)^-2"
                                              << "0.25";
    QTest::newRow("fractional exponent") << "2^0.5"
                                         << "1.4142135623731";
    QTest::newRow("large whole exponent") << "2^100"
                                          << "1.26765060022823E30";

    // Magnitudes at the edges of the fixed form.
    QTest::newRow("1E20") << "10^20"
                          << "1E20";
    // The intermediate 10^20 is handed on in exponent form and must be read back in the middle of
    // a product with a negative factor.
    QTest::newRow("negative 1E20") << "-1.5*10^20"
                                   << "-1.5E20";
    QTest::newRow("1E15") << "10^15"
                          << "1E15";
    // The intermediate text is 1E15, in exponent form, while the result drops back into the fixed
    // form with fifteen nines.
    QTest::newRow("just below 1E15") << "10^15-1"
                                     << "999999999999999";
    QTest::newRow("0.00001") << "1/100000"
                             << "0.00001";
    QTest::newRow("1E-6") << "1/1000000"
                          << "1E-6";
    QTest::newRow("small scientific") << "1/2^20"
                                      << "9.5367431640625E-7";
    // Both operands reach the division as 1E20 and 1E18. Such text is accepted between steps
    // although a typed 2E3 is refused as input.
    QTest::newRow("scientific text reused") << "10^20/10^18"
                                            << "100";
    // A literal may have more than 15 digits, but it is rounded like any other value.
    QTest::newRow("long literal") << "12345678901234567"
                                  << "1.23456789012346E16";

    // Constants enter with 15 digits and are substituted before the signs are marked.
    QTest::newRow("pi times two") << "pi*2"
                                  << "6.28318530717958";
    // Both spellings, pi and PI, are known; Pi is not and ends as an invalid character in
    // syntaxErrors_data().
    QTest::newRow("PI") << "PI"
                        << "3.14159265358979";
    QTest::newRow("e") << "e"
                       << "2.71828182845905";
    // The two letter cases name the same constant, so the difference is exactly 0.
    QTest::newRow("E and e") << "E-e"
                             << "0";
    QTest::newRow("pi times minus one") << "pi*-1"
                                        << "-3.14159265358979";
    QTest::newRow("constant argument") << "raddeg(pi)"
                                       << "180";
}

void TestUnitExpCalc::arithmetic()
{
    verifySuccess();
}

// A successful call returns true with the expected value and an emptied message.
void TestUnitExpCalc::verifySuccess()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    bool ok = false;
    // The old text must be gone after a success, hence the filled starting value.
    QString message = QStringLiteral("stale");
    const QString text = evaluate(expression, &ok, &message);
    // Checked before the value, since a failed evaluation returns empty text and the comparison
    // would hide the reported reason.
    QVERIFY2(ok, qPrintable(message));
    QCOMPARE(text, expected);
    QCOMPARE(message, QString());
}

void TestUnitExpCalc::functions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    QTest::newRow("sqrt") << "sqrt(16)"
                          << "4";
    QTest::newRow("abs") << "abs(-2.5)"
                         << "2.5";
    QTest::newRow("exp") << "exp(1)"
                         << "2.71828182845905";
    QTest::newRow("power") << "power(2,10)"
                           << "1024";
    // The sign after the opening parenthesis belongs to the argument, and the function follows the
    // rule of the ^ operator for negative bases.
    QTest::newRow("power negative base") << "power(-2,3)"
                                         << "-8";
    QTest::newRow("sin") << "sin(pi/2)"
                         << "1";
    QTest::newRow("cos") << "cos(pi)"
                         << "-1";
    QTest::newRow("tan") << "tan(0)"
                         << "0";
    // The fifteenth digit of the rounded value is a zero and is dropped, which leaves 14 digits.
    QTest::newRow("arcsin") << "arcsin(1)"
                            << "1.5707963267949";
    QTest::newRow("arccos") << "arccos(-1)"
                            << "3.14159265358979";
    QTest::newRow("arctan") << "arctan(1)*4"
                            << "3.14159265358979";
    QTest::newRow("degrad") << "degrad(1)"
                            << "0.0174532925199433";
    // pi/2 travels as 1.5707963267949, which is a little more than a right angle.
    QTest::newRow("raddeg") << "raddeg(pi/2)"
                            << "90.0000000000003";
    // The cosine of the angle opposite the third side: (9+16-25)/24 = 0. For 2, 3, 4 it is
    // (4+9-16)/12 = -0.25, so the order of the arguments matters.
    QTest::newRow("costh right angle") << "costh(3,4,5)"
                                       << "0";
    QTest::newRow("costh obtuse") << "costh(2,3,4)"
                                  << "-0.25";
    QTest::newRow("s_tria") << "s_tria(3,4,5)"
                            << "6";
    // Heron's formula with half the perimeter 4.5: the root of 4.5*2.5*1.5*0.5 = 8.4375.
    QTest::newRow("s_tria scalene") << "s_tria(2,3,4)"
                                    << "2.90473750965556";
    QTest::newRow("s_circ") << "s_circ(2)"
                            << "12.5663706143592";
    QTest::newRow("s_ellip") << "s_ellip(2,3)"
                             << "18.8495559215388";
    QTest::newRow("s_rect") << "s_rect(2,3.5)"
                            << "7";
    // Side length first, number of sides second: four sides of 2 enclose 4. Swapped, the call
    // would ask for a polygon of two sides, which is refused.
    QTest::newRow("s_poly square") << "s_poly(2,4)"
                                   << "4";
    QTest::newRow("s_poly hexagon") << "s_poly(1,6)"
                                    << "2.59807621135332";
    QTest::newRow("log2") << "log2(8)"
                          << "3";
    QTest::newRow("log10") << "log10(1000)"
                           << "3";
    // The base is the first argument: 2^3 = 8. Swapped, the result would be one third.
    QTest::newRow("logN base first") << "logN(2,8)"
                                     << "3";
    QTest::newRow("logN of one") << "logN(5,1)"
                                 << "0";
    QTest::newRow("logN fractional base") << "logN(0.5,4)"
                                          << "-2";
    QTest::newRow("ln") << "ln(e)"
                        << "1";
    QTest::newRow("int") << "int(-2.7)"
                         << "-2";
    // int stays in floating point and copes with 10^20, whereas trunc and round fail beyond the
    // 64-bit range. Below that limit int and trunc both cut towards zero, so -2.7 gives -2.
    QTest::newRow("int beyond 64 bits") << "int(10^20+0.5)"
                                        << "1E20";
    QTest::newRow("trunc") << "trunc(-2.7)"
                           << "-2";
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0. Rounding halves away
    // from zero, as std::round does, would break three of these rows.
    QTest::newRow("round half down to even") << "round(2.5)"
                                             << "2";
    QTest::newRow("round half up to even") << "round(3.5)"
                                           << "4";
    QTest::newRow("round negative half") << "round(-2.5)"
                                         << "-2";
    QTest::newRow("round zero half") << "round(0.5)"
                                     << "0";
    QTest::newRow("round below half") << "round(2.4999)"
                                      << "2";
    // The second argument is a power of ten: -2 keeps hundredths, 2 rounds to hundreds. A positive
    // number thus removes digits in front of the point.
    QTest::newRow("roundto decimals") << "roundto(1234.5678,-2)"
                                      << "1234.57";
    QTest::newRow("roundto hundreds") << "roundto(1234,2)"
                                      << "1200";
    // The even rule applies at the chosen place: 2.5 hundreds become 200 and 3.5 hundreds become
    // 400.
    QTest::newRow("roundto half to even down") << "roundto(250,2)"
                                               << "200";
    QTest::newRow("roundto half to even up") << "roundto(350,2)"
                                             << "400";
    QTest::newRow("roundto negative") << "roundto(-1234.5678,-1)"
                                      << "-1234.6";
    // -14 is the furthest place accepted; -15 is refused in evaluationErrors_data().
    QTest::newRow("roundto widest") << "roundto(1,-14)"
                                    << "1";
    QTest::newRow("frac") << "frac(2.75)"
                          << "0.75";
    QTest::newRow("frac negative") << "frac(-2.75)"
                                   << "-0.75";
    QTest::newRow("mod") << "mod(7,3)"
                         << "1";
    // The remainder takes the sign of the dividend, so it can be negative. A negative divisor is
    // refused instead.
    QTest::newRow("mod sign of dividend") << "mod(-7,3)"
                                          << "-1";
    QTest::newRow("mod exact") << "mod(9,3)"
                               << "0";
    QTest::newRow("max") << "max(1,2,3)"
                         << "3";
    QTest::newRow("max single") << "max(7)"
                                << "7";
    QTest::newRow("min") << "min(3,-1,2)"
                         << "-1";
    QTest::newRow("sum") << "sum(1,2,3,4)"
                         << "10";
    QTest::newRow("avg") << "avg(1,2,3,4)"
                         << "2.5";
    // The sample form, dividing by n-1: the mean is 5, the squared deviations add up to 32, and
    // the root of 32/7 is 2.138. Dividing by 8 would give 2. It is also why a single value fails.
    QTest::newRow("stddev") << "stddev(2,4,4,4,5,5,7,9)"
                            << "2.1380899352994";
    QTest::newRow("sn") << "sn(1,1,10)"
                        << "55";
    // Arguments are first term, step and number of terms: 2+5+8+11 = 26.
    QTest::newRow("sn stepped") << "sn(2,3,4)"
                                << "26";
    QTest::newRow("sqn") << "sqn(1,2,10)"
                         << "1023";
    // Arguments are first term, ratio and number of terms. The signs alternate, 3-6+12 = 9.
    QTest::newRow("sqn negative ratio") << "sqn(3,-2,3)"
                                        << "9";
    QTest::newRow("pdisplanes") << "pdisplanes(0,0,3,4)"
                                << "5";
    QTest::newRow("pdisspace") << "pdisspace(0,0,0,1,2,2)"
                               << "3";
    // Distance of a point from a line: the point 0,0 comes first, then the coefficients 3, 4 and
    // 10 of the line, so |0+0+10|/5 = 2.
    QTest::newRow("p_line") << "p_line(0,0,3,4,10)"
                            << "2";
    QTest::newRow("p_line diagonal") << "p_line(1,1,1,1,0)"
                                     << "1.4142135623731";
    // The same in space: point 0,0,0, then coefficients 1, 2, 2 and 3. The normal has length 3, so
    // the distance is 3/3 = 1.
    QTest::newRow("p_planes") << "p_planes(0,0,0,1,2,2,3)"
                              << "1";

    // Nesting, argument expressions and signs inside calls.
    QTest::newRow("nested sum in max") << "max(1,sum(2,3))"
                                       << "5";
    QTest::newRow("nested twice") << "sqrt(sqrt(16))"
                                  << "2";
    // Inner calls become single arguments, here max(4,2,-3). Their commas must not count for the
    // outer call.
    QTest::newRow("several nested") << "max(min(4,5),sum(1,1),-3)"
                                    << "4";
    QTest::newRow("nested as exponent") << "power(2,max(1,3))"
                                        << "8";
    // Arguments may be full expressions, evaluated before the call: 1+6+4-1 = 10.
    QTest::newRow("expression arguments") << "sum(1,2*3,(4),-1)"
                                          << "10";
    QTest::newRow("negative arguments") << "max(-1,-2)"
                                        << "-1";
    QTest::newRow("minus nested call") << "abs(-max(1,2))"
                                       << "2";
    QTest::newRow("calls in product") << "sum(1,2)*sum(3,4)"
                                      << "21";
    QTest::newRow("calls in sum") << "2*sin(0)+cos(0)"
                                  << "1";
    // The digits in log10 and log2 belong to the names and must not be read as numbers.
    QTest::newRow("digits in name") << "log10(100)+log2(4)"
                                    << "4";
    QTest::newRow("blanks in call") << "max( 1 , 2 )"
                                    << "2";
}

void TestUnitExpCalc::functions()
{
    verifySuccess();
}

void TestUnitExpCalc::wageTaxBands_data()
{
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("tax");

    // Each bound belongs to the lower band; a cent above it shows which band's rate applies.
    QTest::newRow("first cent") << "3500.01"
                                << "0.0003";
    // Tax starts above 3500, at 3 percent: 1500*0.03 = 45. The following bounds add up band by
    // band, for example 45 + 3000*0.10 = 345 at 8000.
    QTest::newRow("3% bound") << "5000"
                              << "45";
    // The extra cent is taxed at the new rate: 0.01*0.10 = 0.001 on top of 45. At the lower rate
    // the text would end in 3.
    QTest::newRow("10% start") << "5000.01"
                               << "45.001";
    QTest::newRow("10% bound") << "8000"
                               << "345";
    QTest::newRow("20% start") << "8000.01"
                               << "345.002";
    QTest::newRow("20% bound") << "12500"
                               << "1245";
    QTest::newRow("25% start") << "12500.01"
                               << "1245.0025";
    QTest::newRow("25% bound") << "38500"
                               << "7745";
    QTest::newRow("30% start") << "38500.01"
                               << "7745.003";
    QTest::newRow("30% bound") << "58500"
                               << "13745";
    QTest::newRow("35% start") << "58500.01"
                               << "13745.0035";
    QTest::newRow("35% bound") << "83500"
                               << "22495";
    QTest::newRow("45% start") << "83500.01"
                               << "22495.0045";
    // The highest rate has no upper bound: 22495 + 20000*0.45 = 31495.
    QTest::newRow("45% far") << "103500"
                             << "31495";
}

void TestUnitExpCalc::wageTaxBands()
{
    QFETCH(QString, income);
    QFETCH(QString, tax);
    bool ok = false;
    QString message;
    QCOMPARE(evaluate(QStringLiteral("intax(%1)").arg(income), &ok, &message), tax);
    QVERIFY2(ok, qPrintable(message));
    // The inverse must lead back to the same income, so each row also checks that arcintax picks
    // the same band from the tax. A tax of zero has no single income and is refused.
    QCOMPARE(evaluate(QStringLiteral("arcintax(%1)").arg(tax), &ok, &message), income);
    QVERIFY2(ok, qPrintable(message));
}

// Qt Test needs the columns before the first row, so both failure tables call this at the start.
void TestUnitExpCalc::addFailureColumns()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");
}

// A failed call returns false, leaves the caller's result alone and reports exactly `message`.
void TestUnitExpCalc::verifyFailure()
{
    QFETCH(QString, expression);
    QFETCH(QString, message);
    constexpr double Untouched = -12.75;
    // The caller's variable starts with a recognisable value, so a result written before the
    // failure was noticed would show.
    double result = Untouched;
    QString actual = QStringLiteral("stale");
    QVERIFY(!CalcExpression(expression, result, actual));
    QCOMPARE(result, Untouched);
    QCOMPARE(actual, message);
}

void TestUnitExpCalc::syntaxErrors_data()
{
    addFailureColumns();
    // Each message ends in a semicolon because several can be joined into one text, as some rows
    // below expect.
    const QString invalid = QStringLiteral("表达式中有无效字符;");
    const QString neighbour = QStringLiteral("表达式中括弧前后有误！;");
    const QString argumentCount = QStringLiteral("函数参数个数不符！;");
    const QString unknownName = QStringLiteral("无法识别的函数名！;");

    // Nothing to calculate counts as a failure, but without a message, so a caller has to look at
    // the return value and not at the text.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks only") << "   "
                                 << "";

    // Function names depend on case: logN exists, logn does not.
    QTest::newRow("unknown lower-case logn") << "logn(8)" << unknownName;
    QTest::newRow("unknown capital Sin") << "Sin(1)" << unknownName;
    // The bad word x and the sin after it are both complained about, and the two texts are joined
    // in that order.
    QTest::newRow("bad name then unknown") << "x+sin(1)"
                                           << "函数名有误;" + unknownName;
    QTest::newRow("mod one argument") << "mod(5)" << argumentCount;
    QTest::newRow("sin two arguments") << "sin(1,2)" << argumentCount;
    QTest::newRow("pdisplanes three") << "pdisplanes(1,2,3)" << argumentCount;
    QTest::newRow("pdisplanes five") << "pdisplanes(1,2,3,4,5)" << argumentCount;
    QTest::newRow("p_planes one") << "p_planes(1)" << argumentCount;
    // An unclosed call is reported by the argument count and not as an unpaired parenthesis, which
    // shows that function calls are checked before the pairing.
    QTest::newRow("call not closed") << "sin(1" << argumentCount;
    // The comma belongs to the inner max, so power has one argument here and the count is wrong.
    QTest::newRow("nested commas not counted") << "power(max(1,2))" << argumentCount;

    QTest::newRow("capital Pi") << "Pi" << invalid;
    QTest::newRow("unknown word") << "abc+1" << invalid;
    // An e or E next to a digit is not replaced as a constant, so the letter remains and fails the
    // character check.
    QTest::newRow("scientific literal") << "2E3" << invalid;
    QTest::newRow("comma outside call") << "1,2" << invalid;
    QTest::newRow("tilde") << "~1" << invalid;
    QTest::newRow("hash") << "1#" << invalid;

    QTest::newRow("implied product") << "2(3)" << neighbour;
    QTest::newRow("empty pair") << "()" << neighbour;
    QTest::newRow("empty call") << "max()" << neighbour;
    // The constant has become a number by then, so this is the same case as 2(3): a product has to
    // be written out.
    QTest::newRow("constant before group") << "pi(2)" << neighbour;
    QTest::newRow("number after group") << "(2)3" << neighbour;
    QTest::newRow("operator before close") << "(2+)" << neighbour;
    QTest::newRow("unclosed") << "(1+2"
                              << "表达式中括弧配对有误！;";
    // One parenthesis is open where 2( is met. Both messages are expected, the neighbour first,
    // although the text as a whole is balanced.
    QTest::newRow("unclosed before bad group")
        << "(1+2(3))" << neighbour + "表达式中括弧配对有误！;";
    // The closing parenthesis takes the depth below zero, and the count does not end at zero
    // either, so two messages follow.
    QTest::newRow("close below zero") << "1+2)"
                                      << "表达式中括弧有误！;表达式中括弧配对有误！;";

    QTest::newRow("leading times") << "*2"
                                   << "表达式中首字符有误！;";
    QTest::newRow("leading divide") << "/2"
                                    << "表达式中首字符有误！;";
    QTest::newRow("trailing plus") << "5+"
                                   << "表达式中尾字符有误！;";
    // A minus may stand first as a sign, so the complaint is about the end of the expression.
    QTest::newRow("lone minus") << "-"
                                << "表达式中尾字符有误！;";
    QTest::newRow("trailing power") << "2^"
                                    << "表达式中尾字符有误！;";
    QTest::newRow("plus times") << "2+*3"
                                << "表达式中运算符前后有误！;";
    QTest::newRow("times divide") << "2*/3"
                                  << "表达式中运算符前后有误！;";
    // A point directly before an operator is reported as an operator error, not as one of the
    // point errors below.
    QTest::newRow("point before plus") << "2.+3"
                                       << "表达式中运算符前后有误！;";

    QTest::newRow("two points") << "1.2.3"
                                << "表达式中小数点有误！;";
    QTest::newRow("adjacent points") << "1..2"
                                     << "表达式中小数点相邻有误！;";
    // Digits are required on both sides of a point: .5 has to be typed as 0.5, and 5. as 5.
    QTest::newRow("leading point") << ".5"
                                   << "表达式中小数点出现在首尾！;";
    QTest::newRow("trailing point") << "5."
                                    << "表达式中小数点出现在首尾！;";
}

void TestUnitExpCalc::syntaxErrors()
{
    verifyFailure();
}

void TestUnitExpCalc::evaluationErrors_data()
{
    addFailureColumns();
    // These faults depend on values, so they appear during evaluation, after the syntax has
    // passed. checkExpression_data() accepts 1/0 and 0! for that reason.
    const QString factorial = QStringLiteral("阶乘计算只能为整数，范围1至150!;");
    const QString divisor = QStringLiteral("除数不能为零!;");
    const QString triangle = QStringLiteral("三边不能构成一个三角形 !;");
    const QString logarithm = QStringLiteral("对数函数值必须大于0!;");
    const QString logBase = QStringLiteral("对数函数值与底数必须大于0，且底数不能等于1!;");
    const QString roundDigits = QStringLiteral("数据约位数有误!;");
    const QString modulo = QStringLiteral("求余必须为正整数!;");
    const QString series = QStringLiteral("等差数列参数输入有误，项数必须为正整数 !;");
    const QString geometric = QStringLiteral("等比数列参数输入有误，公比不能为1 !;");
    const QString polygon = QStringLiteral("正多边形参数有误！;");

    // The accepted range starts at 1, so 0! is refused although mathematics defines it as 1.
    QTest::newRow("factorial of zero") << "0!" << factorial;
    QTest::newRow("factorial above 150") << "151!" << factorial;
    QTest::newRow("factorial of fraction") << "2.5!" << factorial;
    // The sign is applied first, so the operand is -3, outside the range. Read as -(3!) it would
    // be -6.
    QTest::newRow("minus binds before factorial") << "-3!" << factorial;
    QTest::newRow("divide by zero") << "1/0" << divisor;
    QTest::newRow("divide by computed zero") << "1/(1-1)" << divisor;
    QTest::newRow("divide by zero after call") << "sqrt(4)/0.0" << divisor;

    QTest::newRow("sqrt negative") << "sqrt(-1)"
                                   << "根号内必须为正数!;";
    QTest::newRow("arcsin range") << "arcsin(1.5)"
                                  << "反正弦函数值必须在-1到1之间!;";
    QTest::newRow("arccos range") << "arccos(-1.5)"
                                  << "反余弦函数值必须在-1到1之间!;";
    QTest::newRow("costh too long") << "costh(1,1,3)" << triangle;
    // 1+2 equals 3: a flat triangle is refused like an impossible one.
    QTest::newRow("costh degenerate") << "costh(1,2,3)" << triangle;
    QTest::newRow("costh zero side") << "costh(0,1,1)" << triangle;
    // These sides do form a triangle, but the cosine differs from 1 by 5E-21, too little for a
    // double. This message has no blank before the exclamation mark, so it differs from the one
    // for impossible sides.
    QTest::newRow("costh cosine rounds to one") << "costh(10000000000,10000000000,1)"
                                                << "三边不能构成一个三角形!;";
    QTest::newRow("s_tria degenerate") << "s_tria(1,2,3)" << triangle;
    QTest::newRow("s_tria negative side") << "s_tria(-1,2,2)" << triangle;
    QTest::newRow("s_circ zero") << "s_circ(0)"
                                 << "圆半径必须为正数！;";
    QTest::newRow("s_ellip zero axis") << "s_ellip(1,0)"
                                       << "椭圆长短半轴值必须为正数！;";
    QTest::newRow("s_rect negative") << "s_rect(-1,2)"
                                     << "矩形长宽必须为正数！;";
    QTest::newRow("s_poly two sides") << "s_poly(1,2)" << polygon;
    // The number of sides must be whole and at least 3, and the side length above zero.
    QTest::newRow("s_poly fractional count") << "s_poly(1,3.5)" << polygon;
    QTest::newRow("s_poly zero side") << "s_poly(0,4)" << polygon;
    QTest::newRow("log2 zero") << "log2(0)" << logarithm;
    QTest::newRow("log10 negative") << "log10(-1)" << logarithm;
    QTest::newRow("ln zero") << "ln(0)" << logarithm;
    QTest::newRow("logN base one") << "logN(1,5)" << logBase;
    QTest::newRow("logN base zero") << "logN(0,5)" << logBase;
    QTest::newRow("logN value zero") << "logN(2,0)" << logBase;
    QTest::newRow("logN value negative") << "logN(2,-8)" << logBase;
    // The limits are -14 and 14, both exclusive of 15 on either side, and the place must be whole.
    QTest::newRow("roundto 15") << "roundto(1,15)" << roundDigits;
    QTest::newRow("roundto -15") << "roundto(1,-15)" << roundDigits;
    QTest::newRow("roundto fractional") << "roundto(1,0.5)" << roundDigits;
    // Both values must be whole and the divisor positive, while a negative dividend is accepted,
    // as mod(-7,3) shows.
    QTest::newRow("mod fractional dividend") << "mod(5.5,2)" << modulo;
    QTest::newRow("mod fractional divisor") << "mod(5,2.5)" << modulo;
    QTest::newRow("mod zero divisor") << "mod(5,0)" << modulo;
    QTest::newRow("mod negative divisor") << "mod(5,-2)" << modulo;
    QTest::newRow("sn zero terms") << "sn(1,1,0)" << series;
    QTest::newRow("sn negative terms") << "sn(1,1,-2)" << series;
    QTest::newRow("sn fractional terms") << "sn(1,1,2.5)" << series;
    // The ratio 1 is refused with the same message as a bad number of terms.
    QTest::newRow("sqn ratio one") << "sqn(1,1,3)" << geometric;
    QTest::newRow("sqn zero terms") << "sqn(1,2,0)" << geometric;
    QTest::newRow("sqn fractional terms") << "sqn(1,2,1.5)" << geometric;
    QTest::newRow("arcintax zero") << "arcintax(0)"
                                   << "未交个人所得税时无法反算工资！;";
    // The message of an inner call comes out unchanged, with nothing added by the outer one.
    QTest::newRow("error inside nested call") << "max(1,sqrt(-4))"
                                              << "根号内必须为正数!;";

    // Run-time faults fail without a message.
    QTest::newRow("negative base fractional exponent") << "(-8)^(1/3)"
                                                       << "";
    // An even root of a negative number has no real value. As with the other run-time faults, the
    // return value alone reports it.
    QTest::newRow("power function negative base") << "power(-8,0.5)"
                                                  << "";
    QTest::newRow("zero to negative power") << "0^-1"
                                            << "";
    QTest::newRow("overflow by power") << "10^400"
                                       << "";
    // Each factor is about 5.7E262 and still fits; the product, about 3.3E525, exceeds the largest
    // double, about 1.8E308.
    QTest::newRow("overflow by product") << "150!*150!"
                                         << "";
    QTest::newRow("overflow by exp") << "exp(1000)"
                                     << "";
    // 401 digits pass the syntax check, so the failure comes when the text is turned into a
    // number.
    QTest::newRow("overflowing literal") << "1" + QString(400, u'0') << "";
    // With one value the divisor n-1 is zero.
    QTest::newRow("stddev of one value") << "stddev(5)"
                                         << "";
    // Both coefficients of the line are zero, so the length to divide by is zero.
    QTest::newRow("p_line zero normal") << "p_line(1,1,0,0,5)"
                                        << "";
    QTest::newRow("p_planes zero normal") << "p_planes(1,1,1,0,0,0,5)"
                                          << "";
    // 10^20 lies above the 64-bit limit of about 9.22E18, and -10^19 in the next row lies below
    // the negative one. int has no such limit.
    QTest::newRow("trunc beyond 64 bits") << "trunc(10^20)"
                                          << "";
    QTest::newRow("round beyond 64 bits") << "round(-10^19)"
                                          << "";
}

void TestUnitExpCalc::evaluationErrors()
{
    verifyFailure();
}

void TestUnitExpCalc::checkExpression_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");

    QTest::newRow("functions") << "sin(1)+cos(2)*max(1,2,3)" << true << "";
    QTest::newRow("postfix and power") << "5!+50%-2^3" << true << "";
    QTest::newRow("unary chain") << "2*--3" << true << "";
    // The check looks at form alone; values are judged in evaluation, where this row's expression
    // fails.
    QTest::newRow("division by zero is no syntax error") << "1/0" << true << "";
    QTest::newRow("factorial range is no syntax error") << "0!" << true << "";
    // Without CalcExpression's preparation, constants and blanks are plain invalid characters.
    QTest::newRow("constant not substituted") << "pi*2" << false << "表达式中有无效字符;";
    QTest::newRow("blank") << "1 + 2" << false << "表达式中有无效字符;";
    QTest::newRow("empty") << "" << false << "";
    // The text carries one message, the pairing error, with nothing from later checks joined on.
    QTest::newRow("stages stop at the first") << "(1+2" << false << "表达式中括弧配对有误！;";
}

void TestUnitExpCalc::checkExpression()
{
    QFETCH(QString, expression);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    // A copy for the last comparison: checking must not alter the caller's text, although a
    // modifiable variable is passed.
    const QString original = expression;
    QString actual = QStringLiteral("stale");
    QCOMPARE(CheckExpression(expression, actual), valid);
    QCOMPARE(actual, message);
    QCOMPARE(expression, original);
}

void TestUnitExpCalc::replaceConstants_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("replaced");

    const QString pi = QStringLiteral("3.14159265358979");
    const QString e = QStringLiteral("2.71828182845905");
    QTest::newRow("pi") << "pi*2" << pi + "*2";
    QTest::newRow("both cases") << "PI+pi" << pi + "+" + pi;
    QTest::newRow("e both cases") << "e-E" << e + "-" + e;
    QTest::newRow("inside parentheses") << "(pi)"
                                        << "(" + pi + ")";
    // The e that starts exp stays, and the one standing alone is replaced. A constant is replaced
    // just as a whole word.
    QTest::newRow("argument") << "exp(e)"
                              << "exp(" + e + ")";
    QTest::newRow("adjacent words") << "pi pi" << pi + " " + pi;
    // A letter on either side makes the constant part of a longer name. A digit or an underscore
    // next to it has the same effect in the rows below.
    QTest::newRow("part of a name") << "pie+spi"
                                    << "pie+spi";
    QTest::newRow("followed by digit") << "pi2"
                                       << "pi2";
    QTest::newRow("followed by underscore") << "pi_x"
                                            << "pi_x";
    // Here the digit stands before the letter, and that too prevents the replacement.
    QTest::newRow("exponent letter") << "2e3"
                                     << "2e3";
    QTest::newRow("case-sensitive") << "Pi"
                                    << "Pi";
    // Two constants without anything between them form one unknown word, whereas the pair with a
    // blank between is replaced twice.
    QTest::newRow("repeated name") << "pipi"
                                   << "pipi";
    QTest::newRow("empty") << ""
                           << "";
}

void TestUnitExpCalc::replaceConstants()
{
    QFETCH(QString, expression);
    QFETCH(QString, replaced);
    // The text is changed in place, so the variable that held the input is compared afterwards.
    ReplaceConstants(expression);
    QCOMPARE(expression, replaced);
}

void TestUnitExpCalc::addConstantsValidation_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<int>("handled");
    // Each name with the text ReplaceConstants must then produce for it.
    QTest::addColumn<QStringList>("substituted");

    // Every row uses fresh names, since the table lives for the whole process.
    QTest::newRow("one pair") << QStringList {"alpha1"} << QList<double> {1.5} << 1
                              << QStringList {"1.5"};
    QTest::newRow("digits and underscore")
        << QStringList {"b_2x"} << QList<double> {-2.5} << 1 << QStringList {"-2.5"};
    // Pairs are formed up to the shorter list, so gamma2 has no value and must stay as text.
    QTest::newRow("fewer values") << QStringList {"gamma1", "gamma2"} << QList<double> {3} << 1
                                  << QStringList {"3", "gamma2"};
    QTest::newRow("fewer names") << QStringList {"delta1"} << QList<double> {4, 5} << 1
                                 << QStringList {"4"};
    // Both pairs count as handled, though they leave one constant with the later value 2.
    QTest::newRow("duplicate takes last")
        << QStringList {"dup", "dup"} << QList<double> {1, 2} << 2 << QStringList {"2"};
    QTest::newRow("nothing given") << QStringList() << QList<double>() << 0 << QStringList();
    // One bad name rejects the whole call: eps1 is valid by itself and must still not be stored.
    QTest::newRow("leading digit rejects all") << QStringList {"eps1",
        "1eps"} << QList<double> {1, 2} << 0 << QStringList {"eps1", "1eps"};
    // Two names but one expected text: the loop in the test follows the expected texts, so the
    // empty name is not looked up.
    QTest::newRow("empty name rejects all")
        << QStringList {"zeta1", ""} << QList<double> {1, 2} << 0 << QStringList {"zeta1"};
    // A name has to begin with a letter; an underscore is accepted further on, as b_2x shows.
    QTest::newRow("leading underscore")
        << QStringList {"_eta"} << QList<double> {1} << 0 << QStringList {"_eta"};
    QTest::newRow("blank inside") << QStringList {"th eta"} << QList<double> {1} << 0
                                  << QStringList {"th eta"};
    QTest::newRow("minus inside") << QStringList {"io-ta"} << QList<double> {1} << 0
                                  << QStringList {"io-ta"};
    QTest::newRow("non-ASCII letter")
        << QStringList {"常数"} << QList<double> {1} << 0 << QStringList {"常数"};
    // The second name has no value and would not be stored, yet it is checked and makes the call
    // return 0.
    QTest::newRow("unhandled name checked too")
        << QStringList {"kappa1", "kap pa"} << QList<double> {1} << 0 << QStringList {"kappa1"};
}

void TestUnitExpCalc::addConstantsValidation()
{
    QFETCH(QStringList, names);
    QFETCH(QList<double>, values);
    QFETCH(int, handled);
    QFETCH(QStringList, substituted);
    QCOMPARE(AddConstants(names, values), handled);
    // The return value alone would not show what was stored, so each name is run through
    // ReplaceConstants: a known one turns into its value, an unknown one stays.
    for (qsizetype i = 0; i < substituted.size(); ++i) {
        QString text = names.at(i);
        ReplaceConstants(text);
        QCOMPARE(text, substituted.at(i));
    }
}

void TestUnitExpCalc::addConstantsUpdatesAndFeedsEvaluation()
{
    double result = 0;
    QString message;

    // The constant table outlives this test, so the names used here differ from those in the table
    // of the previous one.
    QCOMPARE(AddConstants({"rate"}, {0.5}), 1);
    QVERIFY(CalcExpression("rate*10", result, message));
    QCOMPARE(result, 5.0);

    // Updating keeps one entry: a second, stale entry would be substituted first.
    QCOMPARE(AddConstants({"rate"}, {2}), 1);
    QVERIFY(CalcExpression("rate*10", result, message));
    QCOMPARE(result, 20.0);

    // A negative value is marked as a unary sign after substitution: neg^2 is (-2)^2.
    QCOMPARE(AddConstants({"neg"}, {-2}), 1);
    // Without the sign marking, the substituted text 3*-2 would have two operators side by side.
    QVERIFY(CalcExpression("3*neg", result, message));
    QCOMPARE(result, -6.0);
    QVERIFY(CalcExpression("neg^2", result, message));
    QCOMPARE(result, 4.0);

    // A value written in scientific form cannot be typed, so it fails the character check.
    QCOMPARE(AddConstants({"big"}, {1e20}), 1);
    // Set to 1 before the failing call, so the last comparison shows that the earlier result of 4
    // is not what is found and that nothing was written.
    result = 1;
    QVERIFY(!CalcExpression("big", result, message));
    QCOMPARE(message, QStringLiteral("表达式中有无效字符;"));
    QCOMPARE(result, 1.0);
}

// Formatting and evaluation need no application object, so this main() creates none.
QTEST_APPLESS_MAIN(TestUnitExpCalc)
#include "tst_unitexpcalc.moc"
