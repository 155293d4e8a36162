// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/expsyntax.h"

#include "presentation/expfunctions.h"
#include "presentation/unitexpcalc.h"

#include <QCoreApplication>

#include <algorithm>

namespace ExpSyntax {

// The text is translated at the moment it is raised, so the language then active decides the
// wording. Nothing resets the flag, and texts accumulate: two errors in one call give "A;B;" in
// the order they were raised.
void ErrorLog::raise(const char *text)
{
    m_message += QCoreApplication::translate("UnitExpCalc", text);
    m_message += u';';
    m_raised = true;
}

} // namespace ExpSyntax

using namespace ExpSyntax;

namespace {

// The user-visible texts, translated under the context "UnitExpCalc".
constexpr const char *BadFunctionName = QT_TRANSLATE_NOOP("UnitExpCalc", "函数名有误");
constexpr const char *UnknownFunctionName = QT_TRANSLATE_NOOP("UnitExpCalc", "无法识别的函数名！");
constexpr const char *ArgumentCount = QT_TRANSLATE_NOOP("UnitExpCalc", "函数参数个数不符！");
constexpr const char *InvalidCharacter = QT_TRANSLATE_NOOP("UnitExpCalc", "表达式中有无效字符");
constexpr const char *ParenthesisBelowZero = QT_TRANSLATE_NOOP("UnitExpCalc", "表达式中括弧有误！");
constexpr const char *ParenthesisNeighbour
    = QT_TRANSLATE_NOOP("UnitExpCalc", "表达式中括弧前后有误！");
constexpr const char *ParenthesisPairing
    = QT_TRANSLATE_NOOP("UnitExpCalc", "表达式中括弧配对有误！");
constexpr const char *FirstCharacter = QT_TRANSLATE_NOOP("UnitExpCalc", "表达式中首字符有误！");
constexpr const char *LastCharacter = QT_TRANSLATE_NOOP("UnitExpCalc", "表达式中尾字符有误！");
constexpr const char *OperatorNeighbour
    = QT_TRANSLATE_NOOP("UnitExpCalc", "表达式中运算符前后有误！");
constexpr const char *PointAtEnd = QT_TRANSLATE_NOOP("UnitExpCalc", "表达式中小数点出现在首尾！");
constexpr const char *PointsAdjacent = QT_TRANSLATE_NOOP("UnitExpCalc", "表达式中小数点相邻有误！");
constexpr const char *PointsInNumber = QT_TRANSLATE_NOOP("UnitExpCalc", "表达式中小数点有误！");

// Walks from the "(" at `open` to its matching ")", turning the commas of this call into "*".
// Returns whether the call closes and has `arity` arguments (any number when arity is 0).
bool checkArguments(QString &text, qsizetype open, int arity)
{
    // The scan starts on the opening parenthesis itself, so depth is 1 inside this call's own
    // argument list and higher inside nested ones.
    int depth = 0;
    int commas = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // Arguments are counted as commas plus one, so an empty list counts as one argument.
            // "f()" with arity 1 passes here and becomes "(1)*()", which checkParentheses then
            // rejects.
            if (--depth == 0)
                return arity == 0 || commas + 1 == arity;
        } else if (c == u',' && depth == 1) {
            // Commas deeper than this call are left for their own call. In "f(g(1,2),3)" the outer
            // pass changes just the last comma, and the inner one is changed when the scan reaches
            // g. Swapping one character for one keeps the caller's indexes valid.
            text[i] = u'*';
            ++commas;
        }
    }
    // The text ended before depth returned to 0, so an unclosed call is reported as a wrong
    // argument count.
    return false;
}

// Stage 1. Each known call becomes "(1)*(args)" with its commas turned into "*", so the later
// stages check the arguments as plain arithmetic. A name stays open until the next "(", so text
// such as "x+sin(" is taken as one (bad) name.
void checkFunctionNames(QString &text, ErrorLog &log)
{
    // Start of the name being collected, or -1 while none is open.
    qsizetype nameStart = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (nameStart < 0) {
            // A digit cannot open a name. In "2f(" the name is "f", and the rewritten "2(1)*("
            // then fails the neighbour test of stage 3.
            if (isLetter(c) || c == u'_')
                nameStart = i;
            continue;
        }
        // A name that never meets a "(" stays in the text, and its letters are rejected by
        // checkCharacters.
        if (c != u'(')
            continue;
        const QString name = text.mid(nameStart, i - nameStart);
        // There is no return between this test and the lookup, so one name can report both a bad
        // and an unknown function name.
        if (!std::all_of(name.cbegin(), name.cend(), isIdentifierChar))
            log.raise(BadFunctionName);
        const int arity = ExpFunctions::arity(name);
        if (arity < 0)
            log.raise(UnknownFunctionName);
        else if (!checkArguments(text, i, arity))
            log.raise(ArgumentCount);
        if (log.raised())
            return;
        // With g taking two arguments, "g(1,2)" is "g(1*2)" by now and becomes "(1)*(1*2)". The
        // leading "(1)" is a closed operand, so whatever stands before the call is still checked
        // against a "(".
        text.replace(nameStart, name.size(), QStringLiteral("(1)*"));
        // The loop increment moves on to the "1", so the arguments are scanned as well and nested
        // calls get rewritten in turn.
        i = nameStart; // resume after the "(" of the replacement
        nameStart = -1;
    }
}

// Stage 2.
void checkCharacters(const QString &text, ErrorLog &log)
{
    const auto allowed = [](QChar c) {
        return isDigit(c) || isOperator(c) || c == u'(' || c == u')' || c == u'.';
    };
    // A comma outside a call's own argument list was not turned into "*" and fails here.
    if (!std::all_of(text.cbegin(), text.cend(), allowed))
        log.raise(InvalidCharacter);
}

// Stage 3. A "(" is counted only once its neighbours are accepted, so "2(3)" and "()" report
// just the neighbour error; a ")" is counted first because it must not take the depth below 0.
void checkParentheses(const QString &text, ErrorLog &log)
{
    const qsizetype last = text.size() - 1;
    int depth = 0;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = text.at(i);
        if (c == u'(') {
            const bool before = i == 0 || isOperator(text.at(i - 1)) || text.at(i - 1) == u'(';
            const QChar next = i < last ? text.at(i + 1) : QChar();
            // A "(" at the very end is accepted as a neighbour, so that "2+(" is reported by the
            // pairing test below instead.
            const bool after
                = i == last || isDigit(next) || next == u'(' || next == u'+' || next == u'-';
            if (!before || !after) {
                log.raise(ParenthesisNeighbour);
                break;
            }
            ++depth;
        } else if (c == u')') {
            // Leaving the loop with depth -1 also triggers the pairing test, so "1)" reports both
            // errors.
            if (--depth < 0) {
                log.raise(ParenthesisBelowZero);
                break;
            }
            const QChar previous = i > 0 ? text.at(i - 1) : QChar();
            // A point is no valid neighbour either, so "(5.)" fails here before the decimal point
            // stage sees it.
            const bool before = i == 0 || isDigit(previous) || previous == u')';
            const bool after = i == last || isOperator(text.at(i + 1)) || text.at(i + 1) == u')';
            if (!before || !after) {
                log.raise(ParenthesisNeighbour);
                break;
            }
        }
    }
    if (depth != 0)
        log.raise(ParenthesisPairing);
}

// Stage 4.
void checkOperators(const QString &text, ErrorLog &log)
{
    const qsizetype last = text.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = text.at(i);
        if (!isOperator(c))
            continue;
        const bool multiplicative = c == u'*' || c == u'/';
        if (i == 0 && multiplicative) {
            log.raise(FirstCharacter);
            return;
        }
        if (i == last) {
            log.raise(LastCharacter);
            return;
        }
        // A leading sign has no previous character to test. A bad successor is still found from
        // its own side: in "-*3" the "*" sees an operator before it.
        if (i == 0)
            continue;
        const QChar previous = text.at(i - 1);
        const QChar next = text.at(i + 1);
        const bool badNext = next == u')' || next == u'*' || next == u'.' || next == u'/';
        const bool badPrevious = multiplicative
            ? isOperator(previous) || previous == u'(' || previous == u'.'
            : previous == u'.';
        if (badPrevious || badNext) {
            log.raise(OperatorNeighbour);
            return;
        }
    }
}

// Stage 5.
void checkDecimalPoints(const QString &text, ErrorLog &log)
{
    const qsizetype last = text.size() - 1;
    qsizetype previousPoint = -1;
    for (qsizetype i = 0; i <= last; ++i) {
        if (text.at(i) != u'.')
            continue;
        if (i == 0 || i == last) {
            log.raise(PointAtEnd);
            return;
        }
        if (previousPoint >= 0) {
            // This must come before the digit test: all_of is true for an empty range, so ".."
            // would otherwise get the other message.
            if (i - previousPoint == 1) {
                log.raise(PointsAdjacent);
                return;
            }
            // Only digits between two points means both belong to one number: "1.2.3" fails on
            // "2", while "1.2+3.4" passes because "2+3" holds an operator.
            const auto between = QStringView(text).sliced(previousPoint + 1, i - previousPoint - 1);
            if (std::all_of(between.cbegin(), between.cend(), isDigit)) {
                log.raise(PointsInNumber);
                return;
            }
        }
        previousPoint = i;
    }
}

} // namespace

// Runs the five check stages on a rewritten copy; each stage runs only if the earlier ones passed.
bool CheckExpression(const QString &expression, QString &message)
{
    message.clear();
    QString text = expression;
    // These operators are replaced by text with the same neighbour rules, since only the form is
    // checked and the value does not matter: "50%" becomes "50/(100)", "5!" becomes "5*(1*1)".
    // Without this checkCharacters would reject them.
    text.replace(u'%', QStringLiteral("/(100)"));
    text.replace(u'^', u'*');
    text.replace(u'!', QStringLiteral("*(1*1)"));
    // An empty expression fails with an empty message.
    if (text.isEmpty())
        return false;

    ErrorLog log(message);
    // This stage stands apart from the loop because it rewrites the text; the later ones take it
    // as const and rely on the calls being gone.
    checkFunctionNames(text, log);
    using Stage = void (*)(const QString &, ErrorLog &);
    for (const Stage stage :
        {checkCharacters, checkParentheses, checkOperators, checkDecimalPoints}) {
        if (log.raised())
            return false;
        stage(text, log);
    }
    return !log.raised();
}
