// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/sqlite/utf8check.h"

namespace Utf8Check {

// True when all n bytes form whole UTF-8 sequences of at most `longest` bytes each. Empty input is
// valid and `p` is then not read.
bool isValid(const unsigned char *p, qsizetype n, int longest)
{
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t code;
        char32_t least;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            // A trail byte (80 to BF) cannot start a sequence, nor can F8 and above.
            return false;
        }
        // Checked before the trail bytes are read: with two bytes left, a three-byte sequence is
        // cut off (2 <= 2).
        if (extra + 1 > longest || n - i <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char trail = p[i + k];
            if ((trail & 0xC0) != 0x80)
                return false;
            // Each trail byte adds six bits: E2 82 AC gives 2, then 130, then 8364, which is
            // U+20AC.
            code = (code << 6) | (trail & 0x3F);
        }
        // Overlong forms and surrogates are not UTF-8 either.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace Utf8Check
