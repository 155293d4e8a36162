// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/unitexpcalc.h"

#include "presentation/expfunctions.h"
#include "presentation/expsyntax.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>

using ExpFunctions::Outcome;
using ExpSyntax::ErrorLog;
using ExpSyntax::isDigit;
using ExpSyntax::isIdentifierChar;
using ExpSyntax::isLetter;

namespace {

// The user-visible texts, translated under the context "UnitExpCalc".
constexpr const char *DivisionByZero = QT_TRANSLATE_NOOP("UnitExpCalc", "除数不能为零!");
constexpr const char *FactorialRange
    = QT_TRANSLATE_NOOP("UnitExpCalc", "阶乘计算只能为整数，范围1至150!");
constexpr const char *UnknownFunction = QT_TRANSLATE_NOOP("UnitExpCalc", "无法识别的函数！");
constexpr const char *InvalidToken = QT_TRANSLATE_NOOP("UnitExpCalc", "表达式有无效字符");

// Markers the syntax check makes impossible to type: unary minus and the end of the expression
// (also the bottom of the operator stack).
constexpr char16_t UnaryMinus = u'~';
constexpr char16_t EndMarker = u'#';

/// A list of text items used as a stack; the output queue is one read from the bottom up.
class TextStack
{
public:
    /// Puts `item` on top.
    void push(const QString &item) { m_items.append(item); }

    /// Removes the top item into `item`; false when the stack is empty.
    bool pop(QString &item)
    {
        if (m_items.isEmpty())
            return false;
        item = m_items.takeLast();
        return true;
    }

    /// The top item, or empty text when the stack is empty.
    QString peek() const { return m_items.isEmpty() ? QString() : m_items.last(); }

    /// All items from the bottom up.
    const QStringList &items() const { return m_items; }

private:
    QStringList m_items;
};

// --- Value text ------------------------------------------------------------------------------

// from_chars ignores the C locale, which QCoreApplication sets from the environment.
template<typename T>
bool parseNumber(const QString &text, T &value)
{
    const std::string bytes = text.toStdString();
    const char *end = bytes.data() + bytes.size();
#if defined(Q_OS_WIN) && defined(__GLIBCXX__)
    if constexpr (std::is_same_v<T, long double>) {
        // MinGW's libstdc++ reads a long double through a double, which loses the bits that keep
        // "3500.01" - 3500 at 0.01; its strtold reads them all (Qt leaves the C runtime in the
        // "C" locale on Windows). from_chars still decides which texts are numbers.
        double form = 0;
        const auto [ptr, ec] = std::from_chars(bytes.data(), end, form, std::chars_format::general);
        if (ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
            return false;
        char *stop = nullptr;
        errno = 0;
        value = std::strtold(bytes.c_str(), &stop);
        return stop == end && errno != ERANGE && std::isfinite(value);
    }
#endif
    const auto [ptr, ec] = std::from_chars(bytes.data(), end, value, std::chars_format::general);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// --- Constants -------------------------------------------------------------------------------

struct ConstantTable
{
    QStringList names;
    QList<double> values;
};

ConstantTable &constantTable()
{
    // The function-local static makes the first use thread-safe; later writes are GUI-only.
    static ConstantTable table {
        {QStringLiteral("pi"), QStringLiteral("PI"), QStringLiteral("e"), QStringLiteral("E")},
        {3.141592653589793, 3.141592653589793, 2.718281828459045, 2.718281828459045},
    };
    return table;
}

bool isValidConstantName(const QString &name)
{
    return !name.isEmpty() && isLetter(name.front())
        && std::all_of(name.cbegin(), name.cend(), isIdentifierChar);
}

// --- Conversion to postfix -------------------------------------------------------------------

// Right to left, so each sign's left neighbour is tested before it is rewritten itself: 2*--3
// becomes 2*~~3. Unary plus is dropped; "#" ends the text.
QString markUnarySigns(const QString &expression)
{
    QString marked = expression;
    QList<bool> dropped(marked.size(), false);
    for (qsizetype i = marked.size() - 1; i >= 0; --i) {
        const QChar c = marked.at(i);
        if (c != u'-' && c != u'+')
            continue;
        if (i > 0 && !QStringView(u"(*+,-/^").contains(marked.at(i - 1)))
            continue;
        if (c == u'-')
            marked[i] = UnaryMinus;
        else
            dropped[i] = true;
    }
    QString result;
    result.reserve(marked.size() + 1);
    for (qsizetype i = 0; i < marked.size(); ++i) {
        if (!dropped.at(i))
            result += marked.at(i);
    }
    result += EndMarker;
    return result;
}

// Function names get -1, so no operator ever pops one; only ")" and the end marker do.
int priority(const QString &item)
{
    if (item.isEmpty())
        return -1;
    switch (item.front().unicode()) {
    case u'#':
        return 0;
    case u'(':
        return 1;
    case u',':
        return 2;
    case u'+':
    case u'-':
        return 3;
    case u'*':
    case u'/':
        return 5;
    case u'~':
        return 7;
    case u'!':
    case u'%':
    case u'^':
        return 9;
    case u')':
        return 10;
    default:
        return -1;
    }
}

bool isFunctionName(const QString &item)
{
    return !item.isEmpty() && (isLetter(item.front()) || item.front() == u'_');
}

void moveTop(TextStack &from, TextStack &to)
{
    QString item;
    if (from.pop(item))
        to.push(item);
}

// Shunting-yard pass over a marked expression ending in "#". Postfix "!" and "%" go straight to
// the output; a unary minus leaves the stack as soon as its number is complete.
QStringList toPostfix(const QString &marked)
{
    TextStack output;
    TextStack operators;
    operators.push(QString(EndMarker));
    QString number;
    QString name;
    for (const QChar c : marked) {
        if (!number.isEmpty() && !isDigit(c) && c != u'.') {
            output.push(number);
            while (operators.peek() == UnaryMinus)
                moveTop(operators, output);
            number.clear();
        }
        if (!name.isEmpty() && !isIdentifierChar(c)) {
            operators.push(name);
            name.clear();
        }
        switch (c.unicode()) {
        case u'!':
        case u'%':
            output.push(QString(c));
            break;
        case u'(':
        case UnaryMinus:
            operators.push(QString(c));
            break;
        case u')': {
            while (!operators.items().isEmpty() && operators.peek() != u'('
                && operators.peek() != EndMarker)
                moveTop(operators, output);
            if (operators.peek() == u'(') {
                QString open;
                operators.pop(open);
            }
            while (operators.peek() == UnaryMinus || isFunctionName(operators.peek()))
                moveTop(operators, output);
            break;
        }
        case u'*':
        case u'+':
        case u'-':
        case u'/':
        case u'^': {
            const int own = priority(QString(c));
            while (priority(operators.peek()) >= own)
                moveTop(operators, output);
            operators.push(QString(c));
            break;
        }
        case u',':
            while (!operators.items().isEmpty() && operators.peek() != u'('
                && operators.peek() != u',' && operators.peek() != EndMarker)
                moveTop(operators, output);
            operators.push(QString(c));
            break;
        case u'.':
            number += c;
            break;
        case EndMarker:
            while (!operators.items().isEmpty() && operators.peek() != EndMarker)
                moveTop(operators, output);
            return output.items();
        default:
            if (isDigit(c))
                (name.isEmpty() ? number : name) += c;
            else if (isLetter(c) || c == u'_')
                name += c;
            break;
        }
    }
    return output.items();
}

// --- Evaluation ------------------------------------------------------------------------------

/// Evaluates a postfix queue on a stack of 15-digit value texts.
class Evaluator
{
public:
    explicit Evaluator(ErrorLog &log)
        : m_log(log)
    {
    }

    /// Runs the queue; true with `result` set when no error or fault occurred.
    bool run(const QStringList &postfix, double &result)
    {
        for (const QString &token : postfix) {
            if (!step(token))
                return false;
        }
        double value = 0;
        if (!parseNumber(m_values.peek(), value))
            return false; // empty stack or unreadable value: a silent fault
        result = value;
        return true;
    }

private:
    // False stops the evaluation (an error was raised or a fault occurred).
    bool step(const QString &token)
    {
        if (token.isEmpty())
            return false;
        const QChar first = token.front();
        if (isDigit(first) || first == u'.') {
            m_values.push(token);
            return true;
        }
        if (token.size() == 1) {
            switch (first.unicode()) {
            case u'+':
            case u'-':
            case u'*':
            case u'/':
            case u'^':
                return binary(first);
            case u',':
                return joinArguments();
            case UnaryMinus:
            case u'%':
            case u'!':
                return unary(first);
            default:
                break;
            }
        }
        if (isFunctionName(token))
            return function(token);
        m_log.raise(InvalidToken);
        return false;
    }

    bool binary(QChar op)
    {
        QString rightText, leftText;
        if (!m_values.pop(rightText) || !m_values.pop(leftText))
            return true; // a missing operand makes the operator do nothing
        long double left = 0, right = 0;
        if (!parseNumber(leftText, left) || !parseNumber(rightText, right))
            return false;
        switch (op.unicode()) {
        case u'+':
            return push(Outcome::ok(left + right));
        case u'-':
            return push(Outcome::ok(left - right));
        case u'*':
            return push(Outcome::ok(left * right));
        case u'/':
            return push(right == 0 ? Outcome::error(DivisionByZero) : Outcome::ok(left / right));
        default:
            return push(ExpFunctions::power(left, right));
        }
    }

    // The comma joins the arguments of one call into a single text item.
    bool joinArguments()
    {
        QString b, a;
        if (!m_values.pop(b) || !m_values.pop(a))
            return true;
        m_values.push(a + u',' + b);
        return true;
    }

    bool unary(QChar op)
    {
        QString text;
        if (!m_values.pop(text))
            return true;
        long double x = 0;
        if (!parseNumber(text, x))
            return false;
        if (op == UnaryMinus)
            return push(Outcome::ok(-x));
        if (op == u'%')
            return push(Outcome::ok(x * 0.01L));
        return push(factorial(x));
    }

    static Outcome factorial(long double x)
    {
        if (!ExpFunctions::isWhole(x) || x < 1 || x > 150)
            return Outcome::error(FactorialRange);
        double product = 1; // formed in double precision, factor by factor
        for (int k = static_cast<int>(x); k > 1; --k)
            product *= k;
        return Outcome::ok(product);
    }

    // One- and two-argument functions read only their leading fields; the others get them all.
    bool function(const QString &name)
    {
        const int arity = ExpFunctions::arity(name);
        QString text;
        if (arity < 0 || !m_values.pop(text)) {
            m_log.raise(UnknownFunction);
            return false;
        }
        QStringList fields = text.split(u',');
        if (arity == 1 || arity == 2)
            fields = fields.mid(0, arity);
        QList<long double> arguments;
        arguments.reserve(fields.size());
        for (const QString &field : std::as_const(fields)) {
            long double value = 0;
            if (!parseNumber(field, value))
                return false;
            arguments.append(value);
        }
        return push(ExpFunctions::apply(name, arguments));
    }

    // Each step's value is rounded to double and travels on as 15-digit text.
    bool push(const Outcome &outcome)
    {
        switch (outcome.kind) {
        case Outcome::Kind::Value: {
            const double value = static_cast<double>(outcome.value);
            if (!std::isfinite(value))
                return false;
            m_values.push(formatGeneral15(value));
            return true;
        }
        case Outcome::Kind::Error:
            m_log.raise(outcome.message);
            return false;
        case Outcome::Kind::Fault:
            return false;
        }
        return false;
    }

    ErrorLog &m_log;
    TextStack m_values;
};

} // namespace

// Formats like a general-format float conversion with 15 digits: trailing zeros dropped, no "+"
// and no leading zeros in the exponent. The form is chosen after rounding, so 999999999999999.9
// becomes 1E15.
QString formatGeneral15(double value)
{
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QStringLiteral("0") : QString::number(value);
    char buffer[64];
    const auto converted
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string text(buffer, converted.ptr);
    // text is "[-]d.ddddddddddddddde[+-]x..."
    const bool negative = text.front() == '-';
    const std::size_t mantissaStart = negative ? 1 : 0;
    const std::size_t e = text.find('e');
    std::string digits
        = text.substr(mantissaStart, 1) + text.substr(mantissaStart + 2, e - mantissaStart - 2);
    digits.erase(digits.find_last_not_of('0') + 1);
    const int exponent = std::atoi(text.c_str() + e + 1);

    std::string out = negative ? "-" : "";
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else {
            const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= integerDigits) {
                out += digits + std::string(integerDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, integerDigits) + '.' + digits.substr(integerDigits);
            }
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += 'E' + std::to_string(exponent);
    }
    return QString::fromLatin1(out);
}

// Removes blanks, substitutes constants, checks, converts to postfix and evaluates.
bool CalcExpression(const QString &expression, double &result, QString &message)
{
    message.clear();
    QString text = expression;
    text.remove(u' ');
    if (text.isEmpty())
        return false;
    ReplaceConstants(text);
    if (!CheckExpression(text, message))
        return false;
    ErrorLog log(message);
    return Evaluator(log).run(toPostfix(markUnarySigns(text)), result);
}

// Whole words only: "e" in "exp" or in "2e3" is left alone.
void ReplaceConstants(QString &expression)
{
    const ConstantTable &table = constantTable();
    for (qsizetype k = 0; k < table.names.size(); ++k) {
        const QString &name = table.names.at(k);
        qsizetype from = 0;
        qsizetype at;
        while ((at = expression.indexOf(name, from, Qt::CaseSensitive)) >= 0) {
            const qsizetype end = at + name.size();
            const bool wordStart = at == 0 || !isIdentifierChar(expression.at(at - 1));
            const bool wordEnd = end == expression.size() || !isIdentifierChar(expression.at(end));
            if (wordStart && wordEnd) {
                const QString value = formatGeneral15(table.values.at(k));
                expression.replace(at, name.size(), value);
                from = at + value.size();
            } else {
                from = at + 1;
            }
        }
    }
}

// Validates every given name before touching the table, so a bad list registers nothing.
int AddConstants(const QStringList &names, const QList<double> &values)
{
    if (!std::all_of(names.cbegin(), names.cend(), isValidConstantName))
        return 0;
    ConstantTable &table = constantTable();
    const qsizetype count = std::min(names.size(), values.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype existing = table.names.indexOf(names.at(i));
        if (existing >= 0) {
            table.values[existing] = values.at(i);
        } else {
            table.names.append(names.at(i));
            table.values.append(values.at(i));
        }
    }
    return static_cast<int>(count);
}
