// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/splitlist.h"

QStringList SplitList(const QString &text, const QString &delimiter)
{
    QStringList parts;
    QString rest = text;
    qsizetype at;
    while (!delimiter.isEmpty() && (at = rest.indexOf(delimiter)) >= 0) {
        parts << rest.left(at);
        rest = rest.mid(at + delimiter.size());
        // Blanks and control characters (everything up to the space) go from both ends.
        qsizetype begin = 0;
        qsizetype end = rest.size();
        while (begin < end && rest[begin].unicode() <= u' ')
            ++begin;
        while (end > begin && rest[end - 1].unicode() <= u' ')
            --end;
        rest = rest.mid(begin, end - begin);
    }
    if (!rest.isEmpty())
        parts << rest;
    return parts;
}
