// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fileencoding.h"

#include "common/gbkcodec.h"

#include <cstring>

namespace Encoding {

QString name(FileEncoding encoding)
{
    // There is no default case, so a compiler can warn when a new enumerator is not handled.
    switch (encoding) {
    case FileEncoding::Gbk:
        return QStringLiteral("GBK");
    case FileEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case FileEncoding::Utf8Bom:
        break;
    }
    return QStringLiteral("UTF-8 BOM");
}

bool startsWithBom(QByteArrayView bytes)
{
    return bytes.startsWith(bom);
}

QString decode(QByteArrayView bytes, FileEncoding encoding)
{
    return encoding == FileEncoding::Gbk ? Gbk::decode(bytes) : QString::fromUtf8(bytes);
}

std::optional<QByteArray> encode(const QString &text, FileEncoding encoding)
{
    // Both UTF-8 kinds give the same bytes here, so for a file with a mark the caller has to put
    // it back.
    if (encoding == FileEncoding::Gbk)
        return Gbk::encode(text);
    return text.toUtf8();
}

QString ruleWord(EncodingRule rule)
{
    return rule == EncodingRule::AllGbk ? QStringLiteral("gbk") : QStringLiteral("auto");
}

std::optional<EncodingRule> ruleOfWord(const QString &word)
{
    // Words are read in either case but written in lower case. An unknown word gives nothing, so
    // it is not taken for a rule.
    if (word.compare(QLatin1String("gbk"), Qt::CaseInsensitive) == 0)
        return EncodingRule::AllGbk;
    if (word.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return EncodingRule::Detect;
    return std::nullopt;
}

} // namespace Encoding

void EncodingSniffer::feed(QByteArrayView piece)
{
    // Unsigned, since a signed char would make bytes from 0x80 up negative and break the range
    // checks.
    const auto *p = reinterpret_cast<const unsigned char *>(piece.data());
    const auto *end = p + piece.size();
    // The mark may come split over the first pieces.
    while (!m_headDone && p < end) {
        // Stored before it is compared, so a byte that breaks the mark can still be validated with
        // those before it.
        m_head[m_headSize] = *p++;
        if (m_head[m_headSize] != static_cast<unsigned char>(Encoding::bom[m_headSize])) {
            m_headDone = true; // no mark: its bytes are text like the others
            // EF BC fails at the second byte with m_headSize 1, so two bytes are validated. The
            // sequence then goes on with the rest of the piece.
            validate(m_head, m_head + m_headSize + 1);
        } else if (++m_headSize == int(Encoding::bom.size())) {
            m_headDone = true;
            m_bom = true;
        }
    }
    // After a mark or an invalid byte the rest cannot change the result and is not scanned.
    if (!decided())
        validate(p, end);
}

// The state of an open sequence lives in the members, so a character may be split between two
// calls.
void EncodingSniffer::validate(const unsigned char *p, const unsigned char *end)
{
    while (p < end && !m_invalid) {
        if (m_pending > 0) {
            const unsigned char c = *p++;
            if (c < m_low || c > m_high) {
                m_invalid = true;
                return;
            }
            // Only the second byte of a sequence can have a narrower range; later ones take 80 to
            // BF.
            m_low = 0x80;
            m_high = 0xBF;
            --m_pending;
            continue;
        }
        // ASCII eight bytes at a time: most of most files.
        while (end - p >= 8) {
            quint64 word;
            // memcpy reads the word at any alignment. The mask tests the top bit of all eight
            // bytes, so byte order does not matter.
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        // The loop above may have used up the piece, and reading *p would then pass its end.
        if (p == end)
            return;
        const unsigned char c = *p++;
        if (c < 0x80)
            continue;
        // Set at the lead byte already; result() also requires that no sequence is left open.
        m_multiByte = true;
        // The well-formed sequences of the Unicode standard (its table 3-7).
        if (c >= 0xC2 && c <= 0xDF) {
            m_pending = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            m_pending = 2;
            if (c == 0xE0)
                m_low = 0xA0; // shorter forms are overlong
            else if (c == 0xED)
                m_high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            // The limits are F0 90 80 80 (U+10000) and F4 8F BF BF (U+10FFFF).
            m_pending = 3;
            if (c == 0xF0)
                m_low = 0x90;
            else if (c == 0xF4)
                m_high = 0x8F; // beyond U+10FFFF
        } else {
            // Reached by a continuation byte without a lead (80 to BF), C0 and C1, which only
            // start overlong forms, and F5 to FF.
            m_invalid = true;
        }
    }
}

FileEncoding EncodingSniffer::result() const
{
    // The mark decides alone, even when the bytes after it are not valid UTF-8.
    if (m_bom)
        return FileEncoding::Utf8Bom;
    // A file shorter than a mark that began like one ends in a cut sequence (or is empty).
    if (!m_headDone)
        return FileEncoding::Gbk;
    // C3 A9 gives UTF-8, but C3 alone leaves m_pending at 1 and gives GBK.
    return !m_invalid && m_pending == 0 && m_multiByte ? FileEncoding::Utf8 : FileEncoding::Gbk;
}

FileEncoding encodingOf(QByteArrayView bytes, EncodingRule rule)
{
    if (rule == EncodingRule::AllGbk)
        return FileEncoding::Gbk;
    EncodingSniffer sniffer;
    sniffer.feed(bytes);
    return sniffer.result();
}
