// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

/// The stored forms of Access text and dates, decoded from a row's own bytes.
namespace AccessFileText {

/// Jet 4 text: UTF-16LE, or "compressed" after an FF FE mark, where each zero byte switches
/// between runs of one byte per character (high byte 0) and runs of UTF-16LE.
QString jet4(QByteArrayView bytes);

/// Jet 3 text: bytes in the code page, which for this toolkit's files is GBK.
QString jet3(QByteArrayView bytes);

/// A Jet date (days since 1899-12-30, the fraction the time of day, also after a negative day)
/// as ISO text: "yyyy-MM-dd", with " HH:mm:ss" when the time is not midnight; empty when the
/// number is no date.
QString date(double days);

} // namespace AccessFileText
