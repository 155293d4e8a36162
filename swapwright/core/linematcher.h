// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/fileencoding.h"
#include "core/matchline.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace Mbcs {
class Pattern;
}

/// The occurrences of a find text in one file's text and the lines that hold them. Lines end at
/// CR LF, LF or CR, as the workers split a file; an occurrence belongs to the line it starts on.
/// The occurrences are those a replace replaces: left to right, without overlaps.
class LineMatcher final
{
public:
    /// `pattern` is the find text in `encoding`, its characters matching `encoding`'s; `text` the
    /// file's bytes without a byte order mark. With a replacement each line gets its preview.
    LineMatcher(const Mbcs::Pattern &pattern, FileEncoding encoding,
        std::optional<QString> replacement = std::nullopt);

    /// The number of occurrences in `text`.
    qsizetype count(QByteArrayView text) const;
    /// The lines of `text` that hold an occurrence, at most `limit` of them (-1: all), and the
    /// number of occurrences in all of the text in `total` when given.
    QList<MatchLine> lines(
        QByteArrayView text, qsizetype limit = -1, qsizetype *total = nullptr) const;

private:
    const Mbcs::Pattern &m_pattern;
    FileEncoding m_encoding;
    std::optional<QString> m_replacement;
};
