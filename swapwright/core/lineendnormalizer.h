// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

/// The workers' file text (lines split at CR LF, LF or CR, each ended by CR LF, the last one
/// included) made from a file read piece by piece: `FileText::normalize` without holding the
/// file. A CR at the end of a piece waits for the next one, which may start with its LF.
class LineEndNormalizer final
{
public:
    /// The normalised form of the next piece: `piece` itself when it needs no change, else a
    /// view of a buffer that the next call reuses.
    QByteArrayView feed(QByteArrayView piece);
    /// What the end of the text adds: the CR LF that a last line without one gets.
    QByteArrayView finish();

private:
    QByteArray m_out;
    bool m_pendingReturn = false;
    bool m_anyText = false;
    bool m_endsWithBreak = false;
};
