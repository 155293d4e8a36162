// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Character classes and error collection shared by the evaluator's syntax check and its
// evaluation; private to the presentation library.
namespace ExpSyntax {

/// Whether `c` is one of the operators "*", "+", "-", "/".
inline bool isOperator(QChar c)
{
    return c == u'*' || c == u'+' || c == u'-' || c == u'/';
}

/// Whether `c` is a decimal digit.
inline bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

/// Whether `c` is an ASCII letter; a CJK character is no identifier character here.
inline bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

/// Whether `c` may appear in a function or constant name.
inline bool isIdentifierChar(QChar c)
{
    return isLetter(c) || isDigit(c) || c == u'_';
}

/// Collects raised errors into the caller's message, each followed by ";".
class ErrorLog
{
public:
    explicit ErrorLog(QString &message)
        : m_message(message)
    {
    }

    /// Appends the translation of `text` (context "UnitExpCalc") and marks the call as failed.
    void raise(const char *text);

    /// Whether any error was raised.
    bool raised() const { return m_raised; }

private:
    QString &m_message;
    bool m_raised = false;
};

} // namespace ExpSyntax
