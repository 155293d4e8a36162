// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <QStringDecoder>
#include <QStringEncoder>
#endif

namespace {

constexpr char16_t replacementChar = u'\uFFFD';

bool isLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}
bool isTrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
}

#ifdef Q_OS_WIN
QString decodeClean(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const int n = MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    QString out(n, Qt::Uninitialized);
    MultiByteToWideChar(
        936, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t *>(out.data()), n);
    return out;
}

std::optional<QByteArray> encodeNative(QStringView text)
{
    if (text.isEmpty())
        return QByteArray();
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(
        936, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), nullptr, 0, nullptr, &usedDefault);
    QByteArray out(n, Qt::Uninitialized);
    WideCharToMultiByte(
        936, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), out.data(), n, nullptr, &usedDefault);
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

// Characters met are looked up once through the system's codec and kept, so the codec stays the
// one source of truth (ICU here, the code page on Windows) while each later use costs a load.
// An entry is 0 until looked up, then Known plus either the length (1 or 2) and the bytes, or
// length 0 for no GBK form, or Native for a form that does not fit an entry.
constexpr quint32 Known = 0x80000000u;
constexpr quint32 Native = 0x40000000u;
std::atomic<quint32> formOfUnit[0x10000];

quint32 lookUp(char16_t unit)
{
    quint32 entry = formOfUnit[unit].load(std::memory_order_relaxed);
    if (entry)
        return entry;
    entry = Known;
    if (const auto bytes = encodeNative(QStringView(&unit, 1))) {
        const auto byte = [&bytes](int i) { return quint32(static_cast<uchar>(bytes->at(i))); };
        if (bytes->size() == 1)
            entry |= 1u << 16 | byte(0);
        else if (bytes->size() == 2)
            entry |= 2u << 16 | byte(0) << 8 | byte(1);
        else
            entry |= Native;
    }
    // Every thread computes the same entry, so a race stores the same value twice.
    formOfUnit[unit].store(entry, std::memory_order_relaxed);
    return entry;
}

/// Encodes `text` into `out`, which has room for two bytes a unit; the end of the bytes, or
/// nullptr with `*bad` set to the position of the first character without a GBK form.
char *encodeUnits(QStringView text, char *out, qsizetype *bad)
{
    const qsizetype n = text.size();
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            *out++ = char(unit);
            continue;
        }
        const bool pair
            = QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]);
        const quint32 entry = pair ? Known | Native : lookUp(unit);
        const quint32 length = (entry >> 16) & 3;
        if (entry & Native) {
            // GBK has no form longer than two bytes a unit; the codec decides the rest.
            const qsizetype width = pair ? 2 : 1;
            const auto bytes = encodeNative(text.sliced(i, width));
            if (!bytes || bytes->size() > 2 * width) {
                *bad = i;
                return nullptr;
            }
            std::memcpy(out, bytes->constData(), size_t(bytes->size()));
            out += bytes->size();
            i += width - 1;
        } else if (length == 2) {
            *out++ = char(entry >> 8);
            *out++ = char(entry);
        } else if (length == 1) {
            *out++ = char(entry);
        } else {
            *bad = i;
            return nullptr;
        }
    }
    return out;
}

/// Appends the GBK form of `text` to `out`; the position of the first character without one
/// (`out` then as it was), or -1.
qsizetype appendForm(QByteArray &out, QStringView text)
{
    if (text.isEmpty())
        return -1;
    const qsizetype start = out.size();
    out.resize(start + 2 * text.size());
    qsizetype bad = -1;
    const char *end = encodeUnits(text, out.data() + start, &bad);
    out.truncate(end ? end - out.constData() : start);
    return bad;
}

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
        const bool paired
            = lead && i + 1 < n && isTrailByte(static_cast<unsigned char>(bytes[i + 1]));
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
    QByteArray out;
    if (appendForm(out, text) >= 0)
        return std::nullopt;
    return out;
}

bool appendTo(QByteArray &out, QStringView text)
{
    return appendForm(out, text) < 0;
}

char *encodeInto(QStringView text, char *out)
{
    qsizetype bad = -1;
    return encodeUnits(text, out, &bad);
}

qsizetype firstUnencodable(QStringView text)
{
    QByteArray scratch;
    return appendForm(scratch, text);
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
