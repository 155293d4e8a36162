// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QVarLengthArray>

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// The search engine behind MbcsPos, MbcsReplace and the streaming replace: one pattern prepared
// once, one text scanned left to right. Internal to the engine; the rules are in mbcstext.h.
namespace Mbcs {

/// How the text's bytes make characters. In GBK a byte of 0x80 or above starts a two-byte
/// character, and a match must start where the walk over the characters does. In UTF-8 no
/// character's bytes begin another character's, so every place where the bytes match starts one.
enum class Characters { Gbk, Utf8 };

inline constexpr unsigned char firstTwoByteLead = 0x80;

constexpr unsigned char upper(unsigned char b)
{
    return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - ('a' - 'A')) : b;
}

constexpr bool isLetter(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// The first `needle` in `haystack`, or nullptr: the plain byte search, used alone where no
// vector instructions are at hand and for the last few bytes otherwise.
inline const unsigned char *findBytesPlain(
    const unsigned char *haystack, size_t length, const unsigned char *needle, size_t size)
{
#if defined(__GLIBC__)
    return static_cast<const unsigned char *>(memmem(haystack, length, needle, size));
#else
    if (size == 0 || length < size)
        return nullptr;
    const unsigned char *end = haystack + (length - size) + 1;
    for (const unsigned char *at = haystack; at < end; ++at) {
        at = static_cast<const unsigned char *>(std::memchr(at, needle[0], size_t(end - at)));
        if (!at)
            return nullptr;
        if (std::memcmp(at + 1, needle + 1, size - 1) == 0)
            return at;
    }
    return nullptr;
#endif
}

#if defined(__SSE2__)
// The first `needle` (two bytes or more) in `haystack`, at least as long: 32 starts at a time.
// Only where both the needle's first and last byte are in place are the bytes between
// compared. GBK text is mostly lead bytes, so a one-byte filter (memchr, or memmem's pairs)
// stops every few bytes; two bytes a needle apart rarely agree by chance.
inline const unsigned char *findBytesSse2(
    const unsigned char *haystack, size_t length, const unsigned char *needle, size_t size)
{
    const size_t last = size - 1;
    const __m128i firsts = _mm_set1_epi8(static_cast<char>(needle[0]));
    const __m128i lasts = _mm_set1_epi8(static_cast<char>(needle[last]));
    const unsigned char *at = haystack;
    const unsigned char *const stop = haystack + (length - size) + 1; // one past the last start
    const auto candidates = [&](const unsigned char *from) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + last));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firsts), _mm_cmpeq_epi8(b, lasts))));
    };
    for (; stop - at >= 32; at += 32) {
        // The loads reach at + 31 + last, the last byte of the haystack at most.
        quint32 mask = candidates(at) | (quint32(candidates(at + 16)) << 16);
        for (; mask != 0; mask &= mask - 1) {
            const unsigned char *hit = at + std::countr_zero(mask);
            if (std::memcmp(hit + 1, needle + 1, size - 2) == 0)
                return hit;
        }
    }
    // The last few starts one by one: a library search costs more to set up than they take.
    for (; at < stop; ++at) {
        if (at[0] == needle[0] && at[last] == needle[last]
            && std::memcmp(at + 1, needle + 1, size - 2) == 0)
            return at;
    }
    return nullptr;
}
#endif

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#define MBCS_HAVE_AVX2_PATH 1
// Where the first and last bytes are in place among the 32 starts at `from`.
__attribute__((target("avx2"))) inline quint32 candidatesAvx2(
    const unsigned char *from, size_t last, __m256i firsts, __m256i lasts)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + last));
    return static_cast<quint32>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(a, firsts), _mm256_cmpeq_epi8(b, lasts))));
}

// The same with 64 starts at a time, where the processor has AVX2. (Not on Windows: GCC does
// not align the stack there for 32-byte values it may spill.)
__attribute__((target("avx2"))) inline const unsigned char *findBytesAvx2(
    const unsigned char *haystack, size_t length, const unsigned char *needle, size_t size)
{
    const size_t last = size - 1;
    const __m256i firsts = _mm256_set1_epi8(static_cast<char>(needle[0]));
    const __m256i lasts = _mm256_set1_epi8(static_cast<char>(needle[last]));
    const unsigned char *at = haystack;
    const unsigned char *const stop = haystack + (length - size) + 1;
    for (; stop - at >= 64; at += 64) {
        // The loads reach at + 63 + last, the last byte of the haystack at most.
        quint64 mask = candidatesAvx2(at, last, firsts, lasts)
            | (quint64(candidatesAvx2(at + 32, last, firsts, lasts)) << 32);
        for (; mask != 0; mask &= mask - 1) {
            const unsigned char *hit = at + std::countr_zero(mask);
            if (std::memcmp(hit + 1, needle + 1, size - 2) == 0)
                return hit;
        }
    }
    return findBytesSse2(at, size_t(haystack + length - at), needle, size);
}

inline bool haveAvx2()
{
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}
#endif

// The first `needle` in `haystack`, or nullptr.
inline const unsigned char *findBytes(
    const unsigned char *haystack, size_t length, const unsigned char *needle, size_t size)
{
#if defined(__SSE2__)
    if (size < 2 || length < size)
        return findBytesPlain(haystack, length, needle, size);
#if defined(MBCS_HAVE_AVX2_PATH)
    if (haveAvx2())
        return findBytesAvx2(haystack, length, needle, size);
#endif
    return findBytesSse2(haystack, length, needle, size);
#else
    return findBytesPlain(haystack, length, needle, size);
#endif
}

// The pattern prepared once per call: its bytes with the foldable ones in capitals, and which
// bytes fold. A byte folds only when the pattern's own character structure makes it a one-byte
// character; a matching candidate has the same structure (folding never crosses 0x80), so the
// text byte at the same offset folds exactly when the pattern byte does.
class Pattern
{
public:
    Pattern(QByteArrayView pattern, bool noCase, Characters characters = Characters::Gbk)
        : m_size(pattern.size())
        , m_bytes(m_size)
        , m_folds(m_size)
        , m_everyByteStarts(characters == Characters::Utf8)
    {
        const auto *p = reinterpret_cast<const unsigned char *>(pattern.data());
        for (qsizetype j = 0; j < m_size; ++j) {
            // In UTF-8 a byte below 0x80 is always a character of its own.
            const bool lead = !m_everyByteStarts && p[j] >= firstTwoByteLead;
            m_folds[j] = noCase && !lead && isLetter(p[j]);
            m_bytes[j] = m_folds[j] ? upper(p[j]) : p[j];
            m_anyFolds = m_anyFolds || m_folds[j];
            if (lead && j + 1 < m_size) {
                ++j;
                m_folds[j] = false;
                m_bytes[j] = p[j];
            }
        }
    }

    qsizetype size() const { return m_size; }
    const unsigned char *bytes() const { return m_bytes.constData(); }
    unsigned char first() const { return m_bytes[0]; }
    bool firstFolds() const { return m_folds[0]; }
    bool anyFolds() const { return m_anyFolds; }
    /// Whether every place where the bytes match starts a character (UTF-8 text).
    bool everyByteStarts() const { return m_everyByteStarts; }

    // Whether the bytes at `candidate` match, the first one aside.
    bool restMatches(const unsigned char *candidate) const
    {
        for (qsizetype j = m_size - 1; j > 0; --j) {
            const unsigned char c = m_folds[j] ? upper(candidate[j]) : candidate[j];
            if (c != m_bytes[j])
                return false;
        }
        return true;
    }

private:
    qsizetype m_size;
    QVarLengthArray<unsigned char, 128> m_bytes;
    QVarLengthArray<bool, 128> m_folds;
    bool m_everyByteStarts = false;
    bool m_anyFolds = false;
};

// The next occurrence of one byte value, remembered so that searches going forward through one
// text never scan the same stretch for it twice.
class ByteCursor
{
public:
    explicit ByteCursor(unsigned char byte)
        : m_byte(byte)
    {
    }

    // The first occurrence at or after `at` and at or before `last`, or -1. `last` is the same
    // for every call.
    qsizetype next(const unsigned char *text, qsizetype at, qsizetype last)
    {
        if (m_searched && at >= m_searchedFrom && (m_found < 0 || m_found >= at))
            return m_found;
        m_searched = true;
        m_searchedFrom = at;
        const void *hit
            = at <= last ? std::memchr(text + at, m_byte, size_t(last - at + 1)) : nullptr;
        m_found = hit ? static_cast<const unsigned char *>(hit) - text : -1;
        return m_found;
    }

private:
    unsigned char m_byte;
    bool m_searched = false;
    qsizetype m_searchedFrom = 0; // the last search went from here...
    qsizetype m_found = -1; // ...to here (-1: to the end without a hit)
};

// Searches one text for one pattern, from left to right.
//
// The rule is a walk over the characters from the start position, trying each character start.
// The same result comes faster this way: find the next place where the bytes match (memmem,
// memchr), then check that it starts a character. Two bytes below 0x80 in a row make the second
// a character start whatever came before (the first is a character or the second byte of one),
// so the check walks only from the nearest such pair or from the last start already known. No
// byte is walked more than twice per search, and the byte cursors keep later searches from
// scanning again: finding every occurrence stays linear in the text.
class Scanner
{
public:
    Scanner(const Pattern &pattern, QByteArrayView text)
        : m_pattern(pattern)
        , m_text(reinterpret_cast<const unsigned char *>(text.data()))
        , m_length(text.size())
        , m_capital(pattern.size() > 0 ? pattern.first() : 0)
        , m_small(pattern.size() > 0 ? static_cast<unsigned char>(pattern.first() + 0x20) : 0)
    {
    }

    // 0-based index of the first match of a walk starting at `from`, or -1.
    qsizetype find(qsizetype from)
    {
        const qsizetype size = m_pattern.size();
        if (size == 0 || m_length < size || from > m_length - size)
            return -1;
        qsizetype known = from; // a character start
        for (qsizetype at = from;;) {
            const qsizetype p = rawMatch(at);
            if (p < 0)
                return -1;
            if (m_pattern.everyByteStarts() || startsCharacter(known, p))
                return p;
            at = p + 1;
        }
    }

    // The last character start at or before `target` of the walk that began at `known`
    // (known <= target <= the text's length).
    qsizetype lastStartAtOrBefore(qsizetype known, qsizetype target) const
    {
        if (m_pattern.everyByteStarts())
            return target;
        qsizetype walk = known;
        for (qsizetype q = qMin(target, m_length - 1); q > known; --q) {
            if (m_text[q] < firstTwoByteLead && m_text[q - 1] < firstTwoByteLead) {
                walk = q;
                break;
            }
        }
        for (;;) {
            if (walk >= m_length)
                return walk;
            const qsizetype next = walk + (m_text[walk] >= firstTwoByteLead ? 2 : 1);
            if (next > target)
                return walk;
            walk = next;
        }
    }

private:
    // The first position at or after `at` where the bytes match, character starts aside.
    qsizetype rawMatch(qsizetype at)
    {
        const qsizetype last = m_length - m_pattern.size();
        if (at > last)
            return -1;
        if (!m_pattern.anyFolds()) {
            const unsigned char *hit = findBytes(
                m_text + at, size_t(m_length - at), m_pattern.bytes(), size_t(m_pattern.size()));
            return hit ? hit - m_text : -1;
        }
        for (;;) {
            qsizetype p = m_capital.next(m_text, at, last);
            if (m_pattern.firstFolds()) {
                const qsizetype small = m_small.next(m_text, at, last);
                if (p < 0 || (small >= 0 && small < p))
                    p = small;
            }
            if (p < 0)
                return -1;
            if (m_pattern.restMatches(m_text + p))
                return p;
            at = p + 1;
        }
    }

    // Whether `p` starts a character of the walk that began where `known` did; `known` (a start
    // at or before `p`) moves up to the first start at or after `p`.
    bool startsCharacter(qsizetype &known, qsizetype p) const
    {
        qsizetype walk = known;
        for (qsizetype q = p; q > known; --q) {
            if (m_text[q] < firstTwoByteLead && m_text[q - 1] < firstTwoByteLead) {
                walk = q;
                break;
            }
        }
        while (walk < p)
            walk += m_text[walk] >= firstTwoByteLead ? 2 : 1;
        known = walk;
        return walk == p;
    }

    const Pattern &m_pattern;
    const unsigned char *m_text;
    qsizetype m_length;
    ByteCursor m_capital;
    ByteCursor m_small;
};

} // namespace Mbcs
