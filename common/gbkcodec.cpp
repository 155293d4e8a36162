// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"

#include <algorithm>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <QStringDecoder>
#include <QStringEncoder>
#endif

namespace {

constexpr char16_t replacementChar = u'\uFFFD';

bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool isTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }

#ifdef Q_OS_WIN
QString decodeClean(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const int n = MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    QString out(n, Qt::Uninitialized);
    MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()),
                        reinterpret_cast<wchar_t *>(out.data()), n);
    return out;
}

std::optional<QByteArray> encodeNative(QStringView text)
{
    if (text.isEmpty())
        return QByteArray();
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), nullptr, 0,
                                      nullptr, &usedDefault);
    QByteArray out(n, Qt::Uninitialized);
    WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), out.data(), n, nullptr,
                        &usedDefault);
    if (usedDefault)
        return std::nullopt;
    return out;
}
#else
// Opening a converter costs far more than decoding one field, so each thread keeps one.
QString decodeClean(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    decoder.resetState();
    return decoder.decode(bytes);
}

std::optional<QByteArray> encodeNative(QStringView text)
{
    // An encoder keeps its error once set, so each text gets a fresh one.
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    QByteArray out = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return out;
}
#endif

} // namespace

namespace Gbk {

QString decode(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return QString::fromLatin1(bytes);

    // The converters map a lone 0xFF to a private-use character and drop a lead byte without its
    // trail byte; neither is GBK, so both are split out here and shown as U+FFFD.
    QString out;
    qsizetype runStart = 0;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            out += decodeClean(bytes.sliced(runStart, end - runStart));
    };
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const bool lead = isLeadByte(b);
        const bool paired = lead && i + 1 < n && isTrailByte(static_cast<unsigned char>(bytes[i + 1]));
        if (b == 0xFF || (lead && !paired)) {
            flushRun(i);
            out += replacementChar;
            runStart = ++i;
        } else {
            i += paired ? 2 : 1;
        }
    }
    if (runStart == 0)
        return decodeClean(bytes);
    flushRun(n);
    return out;
}

std::optional<QByteArray> encode(QStringView text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    return encodeNative(text);
}

qsizetype firstUnencodable(QStringView text)
{
    if (encodeNative(text))
        return -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        if (!encodeNative(text.sliced(i, len)))
            return i;
        i += len - 1;
    }
    return -1;
}

QByteArray encodeLossy(const QString &text)
{
    if (const auto bytes = encode(text))
        return *bytes;
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const auto piece = encode(QStringView(text).sliced(i, length));
        out += piece ? *piece : QByteArray("?");
        i += length - 1;
    }
    return out;
}

} // namespace Gbk
