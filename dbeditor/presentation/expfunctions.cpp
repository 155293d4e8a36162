// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/expfunctions.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numeric>

namespace ExpFunctions {

namespace {

using Args = QList<long double>;

// Areas use pi to full precision; the degree conversions keep the historic 15-digit constant.
constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double ShortPi = 3.14159265358979L;

// The user-visible texts, translated by the caller under the context "UnitExpCalc".
constexpr const char *SqrtNegative = QT_TRANSLATE_NOOP("UnitExpCalc", "根号内必须为正数!");
constexpr const char *ArcsinRange
    = QT_TRANSLATE_NOOP("UnitExpCalc", "反正弦函数值必须在-1到1之间!");
constexpr const char *ArccosRange
    = QT_TRANSLATE_NOOP("UnitExpCalc", "反余弦函数值必须在-1到1之间!");
constexpr const char *NoTriangle = QT_TRANSLATE_NOOP("UnitExpCalc", "三边不能构成一个三角形 !");
// Differs from NoTriangle only by the missing space before the exclamation mark, which makes it a
// separate key for the translation lookup.
constexpr const char *NoTriangleAngle = QT_TRANSLATE_NOOP("UnitExpCalc", "三边不能构成一个三角形!");
constexpr const char *CircleRadius = QT_TRANSLATE_NOOP("UnitExpCalc", "圆半径必须为正数！");
constexpr const char *EllipseAxes = QT_TRANSLATE_NOOP("UnitExpCalc", "椭圆长短半轴值必须为正数！");
constexpr const char *RectangleSides = QT_TRANSLATE_NOOP("UnitExpCalc", "矩形长宽必须为正数！");
constexpr const char *PolygonArgs = QT_TRANSLATE_NOOP("UnitExpCalc", "正多边形参数有误！");
constexpr const char *LogPositive = QT_TRANSLATE_NOOP("UnitExpCalc", "对数函数值必须大于0!");
constexpr const char *LogBase
    = QT_TRANSLATE_NOOP("UnitExpCalc", "对数函数值与底数必须大于0，且底数不能等于1!");
constexpr const char *RoundDigits = QT_TRANSLATE_NOOP("UnitExpCalc", "数据约位数有误!");
constexpr const char *ModArgs = QT_TRANSLATE_NOOP("UnitExpCalc", "求余必须为正整数!");
constexpr const char *ArithmeticSeries
    = QT_TRANSLATE_NOOP("UnitExpCalc", "等差数列参数输入有误，项数必须为正整数 !");
constexpr const char *GeometricSeries
    = QT_TRANSLATE_NOOP("UnitExpCalc", "等比数列参数输入有误，公比不能为1 !");
constexpr const char *UntaxedIncome
    = QT_TRANSLATE_NOOP("UnitExpCalc", "未交个人所得税时无法反算工资！");
constexpr const char *PlanePoints = QT_TRANSLATE_NOOP("UnitExpCalc", "平面两点坐标有误 !");
constexpr const char *SpacePoints = QT_TRANSLATE_NOOP("UnitExpCalc", "空间两点坐标有误 !");
constexpr const char *DistanceArgs = QT_TRANSLATE_NOOP("UnitExpCalc", "参数输入有误 !");

// Infinity is rejected too, since isWhole accepts finite values only.
bool isPositiveWhole(long double value)
{
    return value > 0 && isWhole(value);
}

// Casting a value outside the range of qint64 is undefined, so such values fault instead.
bool fitsInt64(long double value)
{
    constexpr long double Limit = 9223372036854775808.0L; // 2^63
    // The upper bound is exclusive: -2^63 is a valid qint64, but the largest one is 2^63 - 1.
    return value >= -Limit && value < Limit;
}

// --- Elementary functions --------------------------------------------------------------------

Outcome fnSqrt(const Args &a)
{
    // Zero is accepted and gives 0; only negative arguments get the message.
    return a[0] < 0 ? Outcome::error(SqrtNegative) : Outcome::ok(std::sqrt(a[0]));
}

Outcome fnAbs(const Args &a)
{
    return Outcome::ok(std::fabs(a[0]));
}

Outcome fnExp(const Args &a)
{
    return Outcome::ok(std::exp(a[0]));
}

Outcome fnPower(const Args &a)
{
    return power(a[0], a[1]);
}

// The angle is in radians, as for fnCos and fnTan; a value in degrees has to go through fnDegrad
// first.
Outcome fnSin(const Args &a)
{
    return Outcome::ok(std::sin(a[0]));
}

Outcome fnCos(const Args &a)
{
    return Outcome::ok(std::cos(a[0]));
}

Outcome fnTan(const Args &a)
{
    return Outcome::ok(std::tan(a[0]));
}

Outcome fnArcsin(const Args &a)
{
    return a[0] < -1 || a[0] > 1 ? Outcome::error(ArcsinRange) : Outcome::ok(std::asin(a[0]));
}

Outcome fnArccos(const Args &a)
{
    return a[0] < -1 || a[0] > 1 ? Outcome::error(ArccosRange) : Outcome::ok(std::acos(a[0]));
}

Outcome fnArctan(const Args &a)
{
    return Outcome::ok(std::atan(a[0]));
}

Outcome fnDegrad(const Args &a)
{
    return Outcome::ok(a[0] * ShortPi / 180);
}

Outcome fnRaddeg(const Args &a)
{
    return Outcome::ok(a[0] * 180 / ShortPi);
}

// --- Geometry --------------------------------------------------------------------------------

bool isTriangle(const Args &a)
{
    // apply checks the argument count only for functions of one or two arguments, so the count
    // must be tested here before indexing.
    if (a.size() != 3)
        return false;
    const long double x = a[0], y = a[1], z = a[2];
    // The strict comparisons also reject flat triangles: 1, 2, 3 fails because 3 < 1 + 2 is false.
    return x > 0 && y > 0 && z > 0 && x < y + z && y < x + z && z < x + y;
}

// Law of cosines, for the angle between the first two sides, opposite the third. Sides 3, 4, 5
// give (9 + 16 - 25) / 24 = 0, a right angle.
Outcome fnCosth(const Args &a)
{
    if (!isTriangle(a))
        return Outcome::error(NoTriangle);
    const long double cosine = (a[0] * a[0] + a[1] * a[1] - a[2] * a[2]) / (2 * a[0] * a[1]);
    // Extreme side ratios can round the cosine of a valid triangle to exactly 1 or -1.
    if (!(cosine > -1 && cosine < 1))
        return Outcome::error(NoTriangleAngle);
    return Outcome::ok(cosine);
}

// Heron's formula with s as half the perimeter: sides 3, 4, 5 give s = 6 and sqrt(6 * 3 * 2 * 1) =
// 6.
Outcome fnSTria(const Args &a)
{
    if (!isTriangle(a))
        return Outcome::error(NoTriangle);
    const long double s = (a[0] + a[1] + a[2]) / 2;
    return Outcome::ok(std::sqrt(s * (s - a[0]) * (s - a[1]) * (s - a[2])));
}

Outcome fnSCirc(const Args &a)
{
    return a[0] <= 0 ? Outcome::error(CircleRadius) : Outcome::ok(Pi * a[0] * a[0]);
}

Outcome fnSEllip(const Args &a)
{
    return a[0] <= 0 || a[1] <= 0 ? Outcome::error(EllipseAxes) : Outcome::ok(Pi * a[0] * a[1]);
}

Outcome fnSRect(const Args &a)
{
    return a[0] <= 0 || a[1] <= 0 ? Outcome::error(RectangleSides) : Outcome::ok(a[0] * a[1]);
}

// Area of a regular polygon from its side length and number of sides: side 2 with 4 sides gives 4
// * 2 * 2 / (4 * tan(pi / 4)) = 4.
Outcome fnSPoly(const Args &a)
{
    const long double side = a[0], n = a[1];
    if (side <= 0 || n < 3 || !isWhole(n))
        return Outcome::error(PolygonArgs);
    return Outcome::ok(n * side * side / (4 * std::tan(Pi / n)));
}

// --- Logarithms and rounding -----------------------------------------------------------------

Outcome fnLog2(const Args &a)
{
    return a[0] <= 0 ? Outcome::error(LogPositive) : Outcome::ok(std::log2(a[0]));
}

Outcome fnLog10(const Args &a)
{
    return a[0] <= 0 ? Outcome::error(LogPositive) : Outcome::ok(std::log10(a[0]));
}

// The first argument is the base; a base of 1 would divide by ln 1 = 0, so it is rejected.
Outcome fnLogN(const Args &a)
{
    const long double base = a[0], x = a[1];
    if (base <= 0 || x <= 0 || base == 1)
        return Outcome::error(LogBase);
    // Change of base: logN(2, 8) is ln 8 / ln 2 = 3.
    return Outcome::ok(std::log(x) / std::log(base));
}

Outcome fnLn(const Args &a)
{
    return a[0] <= 0 ? Outcome::error(LogPositive) : Outcome::ok(std::log(a[0]));
}

// Drops the fraction but stays in floating point, so unlike fnTrunc it also takes values beyond
// the 64-bit range.
Outcome fnInt(const Args &a)
{
    return Outcome::ok(std::trunc(a[0]));
}

Outcome fnTrunc(const Args &a)
{
    const long double t = std::trunc(a[0]);
    // The range is checked after truncating and before the cast, so the value tested is exactly
    // the one converted.
    if (!fitsInt64(t))
        return Outcome::fault();
    return Outcome::ok(static_cast<long double>(static_cast<qint64>(t)));
}

// nearbyint in the default rounding mode sends halves to the even neighbour.
Outcome fnRound(const Args &a)
{
    // 2.5 becomes 2 and 3.5 becomes 4.
    const long double r = std::nearbyint(a[0]);
    if (!fitsInt64(r))
        return Outcome::fault();
    return Outcome::ok(static_cast<long double>(static_cast<qint64>(r)));
}

// Scaling by a whole power of ten keeps 1234.5678 at two decimals exact, where dividing by an
// inexact 0.01 would not.
Outcome fnRoundto(const Args &a)
{
    const long double x = a[0], digits = a[1];
    // Leaves whole digits from -14 to 14.
    if (!isWhole(digits) || digits >= 15 || digits <= -15)
        return Outcome::error(RoundDigits);
    const long double scale = std::pow(10.0L, std::fabs(digits));
    // The sign picks the side of the decimal point. Digits -2 keeps two decimals: 1234.5678
    // becomes 123456.78, then 123457, then 1234.57. Digits 2 rounds to hundreds: 12.345678 becomes
    // 12, then 1200.
    if (digits < 0)
        return Outcome::ok(std::nearbyint(x * scale) / scale);
    return Outcome::ok(std::nearbyint(x / scale) * scale);
}

// The result keeps the sign of the argument: -2.75 gives -0.75.
Outcome fnFrac(const Args &a)
{
    return Outcome::ok(a[0] - std::trunc(a[0]));
}

Outcome fnMod(const Args &a)
{
    const long double x = a[0], y = a[1];
    // Only the divisor has to be positive; x may be zero or negative, so mod(-7, 3) gives -1.
    if (!isWhole(x) || !isWhole(y) || y <= 0)
        return Outcome::error(ModArgs);
    return Outcome::ok(std::fmod(x, y)); // fmod is exact and keeps the sign of x
}

// --- Statistics and series -------------------------------------------------------------------

Outcome fnMax(const Args &a)
{
    // max_element returns the end iterator for an empty list; apply turns empty lists away, so
    // there is an element to dereference here and in fnMin.
    return Outcome::ok(*std::max_element(a.cbegin(), a.cend()));
}

Outcome fnMin(const Args &a)
{
    return Outcome::ok(*std::min_element(a.cbegin(), a.cend()));
}

long double sumOf(const Args &a)
{
    // The start value sets the type of the running total: with a plain 0 each partial sum would be
    // cut to an int.
    return std::accumulate(a.cbegin(), a.cend(), 0.0L);
}

Outcome fnSum(const Args &a)
{
    return Outcome::ok(sumOf(a));
}

Outcome fnAvg(const Args &a)
{
    return Outcome::ok(sumOf(a) / a.size());
}

// Sample standard deviation, dividing by n - 1: 2, 4, 6 have mean 4 and squares 4 + 0 + 4 = 8, so
// the result is sqrt(8 / 2) = 2.
Outcome fnStddev(const Args &a)
{
    if (a.size() < 2)
        return Outcome::fault(); // n - 1 = 0: a division by zero, which carries no message
    const long double mean = sumOf(a) / a.size();
    long double squares = 0;
    for (const long double v : a)
        squares += (v - mean) * (v - mean);
    return Outcome::ok(std::sqrt(squares / (a.size() - 1)));
}

// Sum of an arithmetic series from first term, step and number of terms: 1, 2, 5 gives 5 * 1 + 5 *
// 4 * 2 / 2 = 25, which is 1 + 3 + 5 + 7 + 9.
Outcome fnSn(const Args &a)
{
    if (a.size() != 3 || !isPositiveWhole(a[2]))
        return Outcome::error(ArithmeticSeries);
    const long double first = a[0], step = a[1], n = a[2];
    return Outcome::ok(n * first + n * (n - 1) * step / 2);
}

Outcome fnSqn(const Args &a)
{
    // A ratio of 1 would make the divisor 1 - ratio zero.
    if (a.size() != 3 || a[1] == 1 || !isPositiveWhole(a[2]))
        return Outcome::error(GeometricSeries);
    const long double first = a[0], ratio = a[1];
    const Outcome p = power(ratio, a[2]);
    // A power that gave no value is passed on as it is, so its `value` is not used in the formula.
    if (p.kind != Outcome::Kind::Value)
        return p;
    // First term 2, ratio 3, 4 terms: 2 * (1 - 81) / (1 - 3) = 80, which is 2 + 6 + 18 + 54.
    return Outcome::ok(first * (1 - p.value) / (1 - ratio));
}

// --- Wage tax --------------------------------------------------------------------------------

struct TaxBand
{
    long double incomeUpTo; // taxable income bound, inclusive
    long double taxUpTo; // the tax at that bound, inclusive
    // Applied to the whole taxable income, not just the part inside this band; the deduction makes
    // up for the lower rates below.
    long double rate;
    long double deduction;
};

// Closes the table, so a search for a finite amount ends on a band and the iterator can be
// dereferenced.
constexpr long double Unbounded = std::numeric_limits<long double>::infinity();

// Ascending order matters, as both searches take the first band whose bound is not exceeded. The
// columns depend on each other: the tax bound is the income bound times the rate less the
// deduction, as in 4500 * 0.10 - 105 = 345. Neighbouring bands agree at their shared bound: 1500
// gives 45 at 3% and also 1500 * 0.10 - 105 = 45.
constexpr TaxBand TaxBands[] = {
    {1500, 45, 0.03L, 0},
    {4500, 345, 0.10L, 105},
    {9000, 1245, 0.20L, 555},
    {35000, 7745, 0.25L, 1005},
    {55000, 13745, 0.30L, 2755},
    {80000, 22495, 0.35L, 5505},
    {Unbounded, Unbounded, 0.45L, 13505},
};

// Taken off the income by fnIntax and added back by fnArcintax, so both have to use the same
// figure.
constexpr long double TaxAllowance = 3500;

// Tax on a wage: 10000 leaves 6500 taxable, which falls in the 20% band and gives 6500 * 0.20 -
// 555 = 745.
Outcome fnIntax(const Args &a)
{
    const long double taxable = a[0] - TaxAllowance;
    if (taxable <= 0)
        return Outcome::ok(0);
    const auto band = std::find_if(std::cbegin(TaxBands), std::cend(TaxBands),
        [taxable](const TaxBand &b) { return taxable <= b.incomeUpTo; });
    return Outcome::ok(taxable * band->rate - band->deduction);
}

// Inverse of fnIntax, finding the band by the tax instead of the income: 745 lies in the 20% band,
// so (745 + 555) / 0.20 + 3500 = 10000.
Outcome fnArcintax(const Args &a)
{
    const long double tax = a[0];
    // Every wage up to the allowance has zero tax, so zero leads back to no single wage.
    if (tax <= 0)
        return Outcome::error(UntaxedIncome);
    const auto band = std::find_if(std::cbegin(TaxBands), std::cend(TaxBands),
        [tax](const TaxBand &b) { return tax <= b.taxUpTo; });
    return Outcome::ok((tax + band->deduction) / band->rate + TaxAllowance);
}

// --- Distances -------------------------------------------------------------------------------

Outcome fnPdisplanes(const Args &a)
{
    if (a.size() != 4)
        return Outcome::error(PlanePoints);
    // Arguments come point by point, x1, y1, x2, y2: 0, 0, 3, 4 gives 5.
    const long double dx = a[2] - a[0], dy = a[3] - a[1];
    return Outcome::ok(std::sqrt(dx * dx + dy * dy));
}

Outcome fnPdisspace(const Args &a)
{
    if (a.size() != 6)
        return Outcome::error(SpacePoints);
    const long double dx = a[3] - a[0], dy = a[4] - a[1], dz = a[5] - a[2];
    return Outcome::ok(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// A zero normal vector divides by zero, which faults without a message.
Outcome fnPLine(const Args &a)
{
    if (a.size() != 5)
        return Outcome::error(DistanceArgs);
    const long double x0 = a[0], y0 = a[1], ka = a[2], kb = a[3], kc = a[4];
    return Outcome::ok(std::fabs(ka * x0 + kb * y0 + kc) / std::sqrt(ka * ka + kb * kb));
}

// Distance of a point from the plane ka * x + kb * y + kc * z + kd = 0: point 0, 0, 0 and plane 1,
// 2, 2, 9 give 9 / 3 = 3. As in fnPLine, a zero normal makes the divisor zero.
Outcome fnPPlanes(const Args &a)
{
    if (a.size() != 7)
        return Outcome::error(DistanceArgs);
    const long double x0 = a[0], y0 = a[1], z0 = a[2], ka = a[3], kb = a[4], kc = a[5], kd = a[6];
    return Outcome::ok(
        std::fabs(ka * x0 + kb * y0 + kc * z0 + kd) / std::sqrt(ka * ka + kb * kb + kc * kc));
}

// --- The table -------------------------------------------------------------------------------

struct FunctionEntry
{
    QStringView name;
    int arity; // 0: one or more arguments
    Outcome (*function)(const Args &);
};

// Names are matched case-sensitively: "logN" needs its capital N and "Sin" is unknown.
constexpr FunctionEntry Functions[] = {
    {u"sqrt", 1, fnSqrt},
    {u"abs", 1, fnAbs},
    {u"exp", 1, fnExp},
    {u"power", 2, fnPower},
    {u"sin", 1, fnSin},
    {u"cos", 1, fnCos},
    {u"tan", 1, fnTan},
    {u"arcsin", 1, fnArcsin},
    {u"arccos", 1, fnArccos},
    {u"arctan", 1, fnArctan},
    {u"degrad", 1, fnDegrad},
    {u"raddeg", 1, fnRaddeg},
    {u"costh", 3, fnCosth},
    {u"s_tria", 3, fnSTria},
    {u"s_circ", 1, fnSCirc},
    {u"s_ellip", 2, fnSEllip},
    {u"s_rect", 2, fnSRect},
    {u"s_poly", 2, fnSPoly},
    {u"log2", 1, fnLog2},
    {u"log10", 1, fnLog10},
    {u"logN", 2, fnLogN},
    {u"ln", 1, fnLn},
    {u"int", 1, fnInt},
    {u"trunc", 1, fnTrunc},
    {u"round", 1, fnRound},
    {u"roundto", 2, fnRoundto},
    {u"frac", 1, fnFrac},
    {u"mod", 2, fnMod},
    {u"max", 0, fnMax},
    {u"min", 0, fnMin},
    {u"sum", 0, fnSum},
    {u"avg", 0, fnAvg},
    {u"stddev", 0, fnStddev},
    {u"sn", 3, fnSn},
    {u"sqn", 3, fnSqn},
    {u"intax", 1, fnIntax},
    {u"arcintax", 1, fnArcintax},
    {u"pdisplanes", 4, fnPdisplanes},
    {u"pdisspace", 6, fnPdisspace},
    {u"p_line", 5, fnPLine},
    {u"p_planes", 7, fnPPlanes},
};

// The result points into the constant table, so it stays valid and nobody has to free it; null
// means the name is unknown.
const FunctionEntry *find(const QString &name)
{
    const auto it = std::find_if(std::cbegin(Functions), std::cend(Functions),
        [&name](const FunctionEntry &e) { return e.name == name; });
    return it == std::cend(Functions) ? nullptr : it;
}

} // namespace

int arity(const QString &name)
{
    const FunctionEntry *entry = find(name);
    // -1 marks an unknown name, as 0 already means one or more arguments.
    return entry ? entry->arity : -1;
}

Outcome apply(const QString &name, const QList<long double> &arguments)
{
    const FunctionEntry *entry = find(name);
    // The empty list is refused for every function, which the ones taking any number of arguments
    // rely on.
    if (!entry || arguments.isEmpty())
        return Outcome::fault();
    // One- and two-argument functions index their arguments directly.
    if ((entry->arity == 1 || entry->arity == 2) && arguments.size() < entry->arity)
        return Outcome::fault();
    // Functions of three or more fixed arguments check the count themselves, so a wrong count gets
    // their own message rather than a plain fault.
    return entry->function(arguments);
}

Outcome power(long double base, long double exponent)
{
    // Tested before the zero base, so 0 to the power 0 gives 1.
    if (exponent == 0)
        return Outcome::ok(1);
    if (base == 0 && exponent > 0)
        return Outcome::ok(0);
    if (!isWhole(exponent)) {
        // Whole exponents have their own path below because a negative base has no real logarithm
        // but does have whole powers.
        if (base < 0)
            return Outcome::fault(); // ln of a negative base
        return Outcome::ok(std::exp(exponent * std::log(base)));
    }
    // Square-and-multiply: exact for negative bases and fast for large whole exponents.
    long double n = std::fabs(exponent);
    // Holds the base raised to 1, 2, 4, 8 and so on, one squaring per binary digit of the
    // exponent.
    long double factor = base;
    long double product = 1;
    // For 3 to the power 5: n = 5 is odd, so product is 3 and factor becomes 9; n = 2 is even and
    // factor becomes 81; n = 1 is odd, so product is 3 * 81 = 243 and n reaches 0.
    while (n > 0) {
        if (std::fmod(n, 2.0L) != 0)
            product *= factor;
        n = std::floor(n / 2);
        // Skips the squaring after the last digit, whose result would not be used.
        if (n > 0)
            factor *= factor;
    }
    // A zero base with a negative exponent divides by zero here and faults as infinity.
    return Outcome::ok(exponent < 0 ? 1 / product : product);
}

bool isWhole(long double value)
{
    // Infinity equals its own truncation, so the finite test is needed: an infinite exponent
    // counted as whole would keep the halving loop in power from ending.
    return std::isfinite(value) && value == std::trunc(value);
}

} // namespace ExpFunctions
