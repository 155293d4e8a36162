// SPDX-License-Identifier: GPL-3.0-or-later
#include "health/textfieldcheck.h"

#include "common/gbkcodec.h"
#include "health/healthkinds.h"

#include <QCoreApplication>

namespace {

// Checks each text field of a row for length and for characters outside GBK. The constructor picks
// the text columns once, and that list both tells the reader which fields to supply and drives the
// loop in check. A text is encoded once and the result serves both tests, which are independent,
// so one value can give two findings.
QString tr(const char *text)
{
    return QCoreApplication::translate("TextFieldCheck", text);
}

/// The character at `at`, both halves of a surrogate pair.
QString characterAt(const QString &text, qsizetype at)
{
    // The size test keeps a high surrogate at the very end, which has no partner, to one unit.
    return text.mid(at, text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1);
}

} // namespace

TextFieldCheck::TextFieldCheck(
    const QString &table, const QList<Field> &fields, bool tooLong, bool notGbk)
    : m_table(table)
    , m_fields(fields)
    , m_tooLong(tooLong)
    , m_notGbk(notGbk)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].type == FieldType::Alpha || fields[i].type == FieldType::Text)
            m_textFields << int(i);
    }
}

void TextFieldCheck::check(const QList<QVariant> &row, qint64 position, QList<HealthFinding> &out)
{
    for (int index : std::as_const(m_textFields)) {
        const QVariant &value = row.at(index);
        // A null or a value of another type has no text to measure.
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString text = value.toString();
        if (text.isEmpty())
            continue;
        const Field &field = m_fields[index];
        const auto bytes = Gbk::encode(text);
        // The unit depends on the field type: three Chinese characters make six GBK bytes, too
        // long for an Alpha field of size 4, yet count as 3 in a Text field of that size. Text is
        // counted in UTF-16 units, so a surrogate pair counts as two.
        if (m_tooLong && field.size > 0) {
            // Alpha fields hold GBK bytes; a character without a GBK form is saved as one "?".
            const qsizetype length = field.type == FieldType::Alpha
                ? (bytes ? bytes->size() : Gbk::encodeLossy(text).size())
                : text.size();
            if (length > field.size) {
                const QString message = field.type == FieldType::Alpha
                    ? tr("文字有 %1 个字节，超出了字段的 %2 个字节")
                    : tr("文字有 %1 个字符，超出了字段的 %2 个字符");
                out.append({QString::fromUtf16(HealthKinds::textTooLong), m_table, position,
                    field.name, text, message.arg(length).arg(field.size)});
            }
        }
        if (m_notGbk && !bytes) {
            // Asked only after encoding has failed, so there is a character to find; characterAt
            // needs a valid index.
            const qsizetype at = Gbk::firstUnencodable(text);
            const QString character = characterAt(text, at);
            // A Paradox field decodes bytes that are not GBK as U+FFFD.
            const QString message = character == QStringView(u"\uFFFD")
                ? tr("文字中有不是GBK的字节，服务端读到的不是原来的文字")
                : tr("文字中的“%1”不能以GBK表示，服务端读到的会是别的字符").arg(character);
            out.append({QString::fromUtf16(HealthKinds::textNotGbk), m_table, position, field.name,
                text, message});
        }
    }
}
