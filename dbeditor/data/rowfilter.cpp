// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/rowfilter.h"

#include "common/toolkiterror.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>

namespace RowFilter {

namespace {

using Op = FilterExpression::Op;
using Kind = FilterExpression::Kind;

// Turns filter text into a callable row test in two stages: Lexer and Parser build a
// FilterExpression tree by recursive descent with one token of look-ahead, then compiled turns the
// tree into nested closures. Field names become indexes and numeric literals become doubles while
// parsing, so testing a row repeats neither step. The grid search in contains bypasses the parser
// but gives the same kind of predicate. Both kinds hold copies of what they need and do not refer
// back to the field list they were built from.
struct Token
{
    enum Kind { End, Name, Number, String, Operator, Open, Close } kind = End;
    QString text;
    qsizetype pos = 0;
};

// Positions count from 0 inside the parser and from 1 in the message. `what` and `filter` go
// through one arg call, so a placeholder such as %3 typed by the user is not substituted in turn.
[[noreturn]] void syntaxError(const QString &filter, qsizetype pos, const QString &what)
{
    throw ToolkitError(
        QCoreApplication::translate("RowFilter", "过滤条件有误（第%1个字符）：%2\n%3")
            .arg(pos + 1)
            .arg(what, filter));
}

class Lexer
{
public:
    explicit Lexer(const QString &text)
        : m_text(text)
    {
    }

    // Skips white space and reads one token. At the end of the text it returns End, and does so
    // again on further calls.
    Token next()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        Token t;
        t.pos = m_pos;
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text[m_pos];
        if (c == u'(' || c == u')') {
            t.kind = c == u'(' ? Token::Open : Token::Close;
            t.text = c;
            ++m_pos;
        } else if (c == u'\'') {
            t.kind = Token::String;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    syntaxError(m_text, t.pos,
                        QCoreApplication::translate("RowFilter", "字符串没有结束的引号"));
                if (m_text[m_pos] == u'\'') {
                    // Looking one character ahead tells a doubled quote from the closing one:
                    // 'a''b' yields a'b, while '' on its own is an empty string.
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\'') {
                        t.text += u'\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                t.text += m_text[m_pos++];
            }
        } else if (c == u'=' || c == u'<' || c == u'>') {
            t.kind = Token::Operator;
            t.text = c;
            ++m_pos;
            // After < either = or > may follow, after > only =, and = stands alone. So <> is one
            // token, while == makes two and the parser rejects the second where it expects a
            // value.
            if (m_pos < m_text.size() && c != u'='
                && (m_text[m_pos] == u'=' || (c == u'<' && m_text[m_pos] == u'>')))
                t.text += m_text[m_pos++];
        } else if (c.isDigit() || c == u'.' || c == u'-' || c == u'+') {
            t.kind = Token::Number;
            t.text = c;
            ++m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
                t.text += m_text[m_pos++];
        } else if (c.isLetter() || c == u'_') {
            t.kind = Token::Name;
            while (m_pos < m_text.size()
                && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
                t.text += m_text[m_pos++];
        } else {
            syntaxError(m_text, m_pos,
                QCoreApplication::translate("RowFilter", "无法识别的字符 %1").arg(c));
        }
        return t;
    }

private:
    // A reference, so the text must outlive the lexer.
    const QString &m_text;
    qsizetype m_pos = 0;
};

// Serves both doubles and strings. Strings follow QString's own operators, which respect case and
// order by character code, so Z comes before a.
template<typename T>
bool compare(const T &a, const T &b, Op op)
{
    switch (op) {
    case Op::Eq:
        return a == b;
    case Op::Ne:
        return a != b;
    case Op::Lt:
        return a < b;
    case Op::Gt:
        return a > b;
    case Op::Le:
        return a <= b;
    case Op::Ge:
        return a >= b;
    }
    return false;
}

class Parser
{
public:
    Parser(const QString &text, const QList<Field> &fields)
        : m_text(text)
        , m_fields(fields)
        , m_lexer(text)
    {
        // Loads the first token. Each parse method expects m_token to be the token it starts with
        // and leaves it on the first one it did not use.
        advance();
    }

    FilterExpression parseAll()
    {
        FilterExpression e = parseOr();
        // Without this test the tail of `a = 1 b = 2`, or a stray right parenthesis, would be
        // dropped silently and the filter would mean less than was typed.
        if (m_token.kind != Token::End)
            syntaxError(m_text, m_token.pos,
                QCoreApplication::translate("RowFilter", "多余的内容 %1").arg(m_token.text));
        return e;
    }

private:
    void advance() { m_token = m_lexer.next(); }

    // The lexer has no keyword tokens; `and` and `or` are Name tokens recognised here, so a quoted
    // 'and' remains plain text.
    bool atWord(const char *word) const
    {
        return m_token.kind == Token::Name
            && m_token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    /// `left` joined with the next operand by `kind`; runs of the same word make one node, which
    /// is what they mean whether or not parentheses group them.
    static FilterExpression joined(Kind kind, FilterExpression left, FilterExpression right)
    {
        // For `a or b or c`, the first call wraps a in an Or node and adds b; the second finds an
        // Or node already and adds only c, giving three operands.
        if (left.kind != kind) {
            FilterExpression node;
            node.kind = kind;
            node.operands.push_back(std::move(left));
            left = std::move(node);
        }
        left.operands.push_back(std::move(right));
        return left;
    }

    // The loosest level: its operands are whole parseAnd runs, so `a = 1 or b = 2 and c = 3`
    // becomes Or(a = 1, And(b = 2, c = 3)).
    FilterExpression parseOr()
    {
        FilterExpression left = parseAnd();
        while (atWord("or")) {
            advance();
            left = joined(Kind::Or, std::move(left), parseAnd());
        }
        return left;
    }

    FilterExpression parseAnd()
    {
        FilterExpression left = parsePrimary();
        while (atWord("and")) {
            advance();
            left = joined(Kind::And, std::move(left), parsePrimary());
        }
        return left;
    }

    FilterExpression parsePrimary()
    {
        // Parentheses restart at the loosest level and leave no node of their own; the grouping
        // survives only in how the returned tree is nested.
        if (m_token.kind == Token::Open) {
            advance();
            FilterExpression inner = parseOr();
            if (m_token.kind != Token::Close)
                syntaxError(
                    m_text, m_token.pos, QCoreApplication::translate("RowFilter", "缺少右括号"));
            advance();
            return inner;
        }
        return parseComparison();
    }

    FilterExpression parseComparison()
    {
        // Refusing the two words as field names puts the error for `a = 1 and or b = 2` at the
        // `or`, where an operand is absent.
        if (m_token.kind != Token::Name || atWord("and") || atWord("or"))
            syntaxError(
                m_text, m_token.pos, QCoreApplication::translate("RowFilter", "此处应为字段名"));
        const Token name = m_token;
        qsizetype index = -1;
        // If two field names differ only in case, the first one wins.
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].name.compare(name.text, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        }
        if (index < 0)
            throw ToolkitError(
                QCoreApplication::translate("RowFilter", "过滤条件中的字段 %1 不存在")
                    .arg(name.text),
                ToolkitError::Kind::Missing);
        advance();
        if (m_token.kind != Token::Operator)
            syntaxError(m_text, m_token.pos,
                QCoreApplication::translate("RowFilter", "此处应为比较运算符"));
        const Op op = operatorOf(m_token.text);
        advance();
        if (m_token.kind != Token::Number && m_token.kind != Token::String)
            syntaxError(m_text, m_token.pos,
                QCoreApplication::translate("RowFilter", "此处应为数值或带引号的文字"));
        // Copied because advance() overwrites m_token, while comparison() still needs the
        // literal's text and position.
        const Token literal = m_token;
        advance();
        return comparison(index, op, literal);
    }

    static Op operatorOf(const QString &text)
    {
        if (text == QLatin1String("="))
            return Op::Eq;
        if (text == QLatin1String("<>"))
            return Op::Ne;
        if (text == QLatin1String("<"))
            return Op::Lt;
        if (text == QLatin1String(">"))
            return Op::Gt;
        if (text == QLatin1String("<="))
            return Op::Le;
        // The lexer produces six operator spellings, so only >= is left here.
        return Op::Ge;
    }

    FilterExpression comparison(qsizetype index, Op op, const Token &literal)
    {
        const Field &field = m_fields[index];
        FilterExpression e;
        e.kind = Kind::Compare;
        e.field = int(index);
        e.op = op;
        e.text = literal.text;
        // The field's type decides how values compare, not the literal's spelling: '12' in quotes
        // against a numeric field is converted to 12, and 12 against an Alpha field stays text.
        if (isNumeric(field.type)) {
            bool ok = false;
            e.number = literal.text.trimmed().toDouble(&ok);
            if (!ok)
                syntaxError(m_text, literal.pos,
                    QCoreApplication::translate("RowFilter", "字段 %1 只能与数值比较")
                        .arg(field.name));
            e.numeric = true;
            return e;
        }
        // For Alpha, Text and Blob fields an unquoted 12 means the same as '12'; the other
        // non-numeric types insist on quotes.
        if (literal.kind == Token::Number && field.type != FieldType::Alpha
            && field.type != FieldType::Text && field.type != FieldType::Blob)
            syntaxError(m_text, literal.pos,
                QCoreApplication::translate("RowFilter", "字段 %1 只能与带引号的文字比较")
                    .arg(field.name));
        return e;
    }

    const QString &m_text;
    const QList<Field> &m_fields;
    Lexer m_lexer;
    Token m_token;
};

// Works from the leaves up, calling itself for the operands of And and Or.
RowPredicate compiled(const FilterExpression &e, const QList<Field> &fields)
{
    switch (e.kind) {
    case Kind::All:
        return [](const RowValues &) { return true; };
    case Kind::Compare: {
        const int index = e.field;
        const Op op = e.op;
        if (e.numeric) {
            // A blank number takes part in no comparison.
            return [index, op, number = e.number](const RowValues &row) {
                const QVariant value = row.value(index);
                if (!value.isValid())
                    return false;
                bool isNumber = false;
                const double d = value.toDouble(&isNumber);
                // A value that does not convert fails each operator, <> included, just as a blank
                // does.
                return isNumber && compare(d, number, op);
            };
        }
        // Text compares as shown; a blank text is the empty text.
        const FieldType type = fields.value(index).type;
        return [index, op, type, text = e.text](const RowValues &row) {
            return compare(valueText(row.value(index), type), text, op);
        };
    }
    case Kind::And:
    case Kind::Or: {
        std::vector<RowPredicate> parts;
        for (const FilterExpression &operand : e.operands)
            parts.push_back(compiled(operand, fields));
        if (e.kind == Kind::And)
            return [parts = std::move(parts)](const RowValues &row) {
                // Operands run in the order written and stop at the first false one; the Or branch
                // below stops at the first true one.
                return std::all_of(
                    parts.begin(), parts.end(), [&row](const RowPredicate &p) { return p(row); });
            };
        return [parts = std::move(parts)](const RowValues &row) {
            return std::any_of(
                parts.begin(), parts.end(), [&row](const RowPredicate &p) { return p(row); });
        };
    }
    }
    return {};
}

} // namespace

FilterExpression parseExpression(const QString &text, const QList<Field> &fields)
{
    // Blank text is caught here because the parser would report an absent field name.
    if (text.trimmed().isEmpty())
        return {};
    return Parser(text, fields).parseAll();
}

RowPredicate predicate(const FilterExpression &expression, const QList<Field> &fields)
{
    return compiled(expression, fields);
}

RowPredicate parse(const QString &text, const QList<Field> &fields)
{
    return predicate(parseExpression(text, fields), fields);
}

namespace {

char16_t foldAscii(char16_t c)
{
    // A is 65 and a is 97, hence 32. Other characters, accented letters included, pass unchanged,
    // and the length stays the same, so text can be folded one character at a time.
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

/// `needle` (already folded) within `haystack`, ASCII letters folded on the fly: no copies.
bool containsFolded(QStringView haystack, QStringView needle)
{
    // Negative when the needle is the longer one, as 3 - 5 = -2, and then the loop does not run.
    // This relies on qsizetype being signed.
    const qsizetype last = haystack.size() - needle.size();
    for (qsizetype i = 0; i <= last; ++i) {
        qsizetype j = 0;
        while (j < needle.size() && foldAscii(haystack[i + j].unicode()) == needle[j].unicode())
            ++j;
        if (j == needle.size())
            return true;
    }
    return false;
}

/// Only a needle made of these can be part of a number's text.
bool couldBeInNumber(QStringView needle)
{
    // The needle arrives folded, so a typed E is already e.
    return std::all_of(needle.begin(), needle.end(),
        [](QChar c) { return c.isDigit() || c == u'-' || c == u'.' || c == u'e' || c == u'+'; });
}

} // namespace

RowPredicate contains(const QString &needle, const QList<Field> &fields)
{
    if (needle.isEmpty())
        return [](const RowValues &) { return true; };
    // Folding the needle once here leaves only the cell's side to fold for each row.
    QString folded = needle;
    for (QChar &c : folded)
        c = QChar(foldAscii(c.unicode()));
    // Search results must not cost a text per cell: numbers are only formatted when the needle
    // could occur in one, and text cells are compared in place.
    const bool numbers = couldBeInNumber(folded);
    QList<FieldType> types;
    for (const Field &f : fields)
        types << f.type;
    return [types, folded, numbers](const RowValues &row) {
        bool found = false;
        row.forEach(
            [&](int i, const QVariant &value) {
                // A value past the known fields has no type to format it with. Returning false
                // ends the walk, so the blank test below returns true to go on to the next cell.
                if (i >= types.size())
                    return false;
                if (!value.isValid())
                    return true;
                if (value.typeId() == QMetaType::QString)
                    found
                        = containsFolded(*static_cast<const QString *>(value.constData()), folded);
                else if (numbers || !isNumeric(types[i]))
                    found = containsFolded(valueText(value, types[i]), folded);
                return !found;
            },
            // A number in a numeric field shows as digits only: skipped unless the needle could
            // be in digits.
            [&](int i, bool isNumber) {
                // A number in a non-numeric field is still made, since its text may hold more than
                // digits. An index past the types is let through too, so that the visitor gets to
                // end the walk.
                return numbers || !isNumber || i >= types.size() || !isNumeric(types[i]);
            });
        return found;
    };
}

} // namespace RowFilter
