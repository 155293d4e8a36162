// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

/// The kinds of health-check findings: stable words that scripts test for, in the order the
/// findings are listed.
namespace HealthKinds {

inline constexpr char16_t dropLine[] = u"drop-line";
inline constexpr char16_t dropChance[] = u"drop-chance";
inline constexpr char16_t dropUnknownItem[] = u"drop-unknown-item";
inline constexpr char16_t dropUnknownMonster[] = u"drop-unknown-monster";
inline constexpr char16_t dropNotGbk[] = u"drop-not-gbk";
inline constexpr char16_t dropUnreadable[] = u"drop-unreadable";
inline constexpr char16_t duplicateName[] = u"duplicate-name";
inline constexpr char16_t duplicateMagId[] = u"duplicate-magid";
inline constexpr char16_t idxRepeat[] = u"idx-repeat";
inline constexpr char16_t idxOrder[] = u"idx-order";
inline constexpr char16_t unknownStdMode[] = u"unknown-stdmode";
inline constexpr char16_t textTooLong[] = u"text-too-long";
inline constexpr char16_t textNotGbk[] = u"text-not-gbk";

/// Every kind, in listing order.
const QStringList &all();
/// The place of `kind` in `all`, or -1.
qsizetype order(const QString &kind);
/// The kind's heading in the window, in Chinese.
QString title(const QString &kind);

} // namespace HealthKinds
