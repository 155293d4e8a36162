// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/nativepath.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// The rules of the file viewer and editor that do not need its window: file text, the dialog
/// filters, the status texts and the searches of its find and replace dialogs.
class ViewerRules final
{
    Q_DECLARE_TR_FUNCTIONS(ViewerRules)
public:
    /// The text of a file for the editor: GBK decoded, lines joined with "\n", no final break.
    /// `exact` tells whether saving the text unchanged gives back the file's bytes (line ends
    /// aside): false when some bytes are not GBK (a stray byte, a UTF-8 file) and became U+FFFD.
    static std::optional<QString> load(
        const NativePath &path, QString *error, bool *exact = nullptr);
    static std::optional<QString> load(const QString &path, QString *error, bool *exact = nullptr);
    /// Writes the editor's text as GBK, every line ended by CR LF; characters without a GBK form
    /// become "?" (the window asks before such a save). The file is replaced whole or not at all.
    static bool save(const NativePath &path, const QString &text, QString *error);
    static bool save(const QString &path, const QString &text, QString *error);
    /// Whether every character of `text` has a GBK form, so that saving writes it exactly.
    static bool savesExactly(const QString &text);

    /// The open and save dialogs' filters: every find-mode mask but "*.*", then all files.
    static QStringList filters();
    /// The filters as one dialog filter string.
    static QString filterString();
    /// `fileName` with the extension of `filter` appended when it has none and the filter is one
    /// of the replace masks (not "*.rpk", not all files).
    static QString withFilterExtension(const QString &fileName, const QString &filter);

    /// "文件共有N行"
    static QString lineCountText(qsizetype lines);
    /// "行 N"
    static QString lineText(qsizetype line);
    /// "列 N"
    static QString columnText(qsizetype column);
    /// "文件路径:" and the file, or "文件路径:无"
    static QString pathText(const QString &path);

    /// How the find and replace dialogs match.
    struct Match
    {
        QString text;
        bool matchCase = false;
        bool wholeWord = false;
    };
    /// The first match at or after `from`, or -1; empty text never matches.
    static qsizetype find(const QString &text, const Match &match, qsizetype from);
    /// Every match from the start, each found after the previous one (no overlaps).
    static QList<qsizetype> findAll(const QString &text, const Match &match);
    /// Whether a selection is the text to find, by the dialog's case choice.
    static bool selectionMatches(const QString &selection, const Match &match);
};
