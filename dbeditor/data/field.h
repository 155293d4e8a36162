// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

/// The type of a table field, as the storage form declares it.
enum class FieldType {
    Alpha, ///< Paradox Alpha: GBK text of at most `size` bytes
    Short, ///< Paradox Short: 16-bit integer
    Long, ///< Paradox Long Integer: 32-bit integer
    AutoInc, ///< Paradox Autoincrement: 32-bit integer, read only
    Number, ///< Paradox Number: double
    Money, ///< Paradox Money: double
    Logical, ///< Paradox Logical
    Date, ///< Paradox Date
    Integer, ///< SQL integer column: 64-bit integer
    Real, ///< SQL real column: double
    Text, ///< SQL text column: `size` characters at most, 0 for no bound
    Blob, ///< a field shown and kept, never edited (memos, binary)
};

/// One field of a table. Values travel as QVariant: null is an invalid QVariant, integers
/// qint64, floating fields double, text QString, Logical bool, Date QDate.
struct Field
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    bool required = false;

    bool operator==(const Field &) const = default;
};

/// True for the fields that hold numbers.
bool isNumeric(FieldType type);
/// True for the fields that hold whole numbers.
bool isInteger(FieldType type);
/// The smallest and largest whole number a field type can hold.
std::pair<qint64, qint64> integerRange(FieldType type);

/// A row of values in field order, plus the storage's own key for it (the SQLite rowid; unused
/// by the forms that address rows by position or by value).
struct Row
{
    QList<QVariant> values;
    qint64 key = 0;
};

/// The text of a value as the editor shows it: whole numbers without decimals, "." as decimal
/// point, empty text for null.
QString valueText(const QVariant &value, FieldType type);

/// Converts typed text to a value of `field`; empty text gives null. Throws ToolkitError
/// (InvalidValue) naming the field and the text when it does not fit.
QVariant valueFromText(const Field &field, const QString &text);
