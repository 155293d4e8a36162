// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

/// How a file's bytes are read as text.
enum class FileEncoding {
    Gbk, ///< code page 936; also every file that is not UTF-8 (stray bytes included)
    Utf8, ///< strictly valid UTF-8 holding at least one multi-byte sequence
    Utf8Bom, ///< starts with the UTF-8 byte order mark, which it keeps
};

/// Which encodings a run tells apart.
enum class EncodingRule {
    AllGbk, ///< every file is GBK
    Detect, ///< each file as `EncodingSniffer` finds it
};

namespace Encoding {

/// The UTF-8 byte order mark.
inline constexpr QByteArrayView bom {"\xEF\xBB\xBF", 3};

/// How a row names an encoding: "GBK", "UTF-8" or "UTF-8 BOM".
QString name(FileEncoding encoding);
/// Whether `bytes` start with the byte order mark.
bool startsWithBom(QByteArrayView bytes);
/// Text of bytes in `encoding` (a mark already taken off); bytes that are not valid there become
/// U+FFFD.
QString decode(QByteArrayView bytes, FileEncoding encoding);
/// The bytes of `text` in `encoding`, without a mark; nothing when some character has no form
/// there (only GBK lacks some).
std::optional<QByteArray> encode(const QString &text, FileEncoding encoding);
/// "gbk" or "auto", as the command line and the settings file spell a rule.
QString ruleWord(EncodingRule rule);
/// The rule a word names, or nothing.
std::optional<EncodingRule> ruleOfWord(const QString &word);

} // namespace Encoding

/// Tells a file's encoding from its bytes, given in pieces as read: UTF-8 with a mark when it
/// starts with one, UTF-8 when every byte is strictly valid UTF-8 (no overlong form, no
/// surrogate, nothing above U+10FFFF, no cut sequence) and one multi-byte sequence at least,
/// else GBK. A file of ASCII bytes alone reads the same either way and stays GBK.
class EncodingSniffer final
{
public:
    /// Takes the next piece of the file.
    void feed(QByteArrayView piece);
    /// The encoding of the bytes fed, all of the file.
    FileEncoding result() const;
    /// Whether more bytes can no longer change the result (a mark, or a byte that is not UTF-8).
    bool decided() const { return m_bom || m_invalid; }

private:
    void validate(const unsigned char *p, const unsigned char *end);

    unsigned char m_head[3] = {}; // the first bytes, while they may still be a mark
    int m_headSize = 0;
    bool m_headDone = false;
    bool m_bom = false;
    bool m_invalid = false;
    bool m_multiByte = false;
    int m_pending = 0; // continuation bytes still due
    unsigned char m_low = 0x80; // the range of the next continuation byte
    unsigned char m_high = 0xBF;
};

/// The encoding of a whole file's bytes under `rule`.
FileEncoding encodingOf(QByteArrayView bytes, EncodingRule rule);
