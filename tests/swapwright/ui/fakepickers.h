// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/swapwrightpickers.h"

#include <QStringList>

/// Answers every picker from fields a test sets, and records what was asked.
class FakePickers final : public Pickers, public SelectedFilterSource
{
public:
    // Fields left at their defaults give a null string, an invalid colour or an empty optional,
    // which the tests use as a cancelled picker; set a field before the click that opens its
    // picker.
    QString folder;
    QString openFile;
    QString saveFile;
    QString selectedFilter;
    QColor colour;
    std::optional<QFont> font;

    // One entry per picker call, in call order; pickColour() and pickFont() receive no caption, so
    // a fixed word marks them.
    QStringList captions;
    // Overwritten by each folder or file call, while pickFolder() leaves lastFilter as an earlier
    // file call set it.
    QString lastStart;
    QString lastFilter;

    QColor pickColour(QWidget *, const QColor &) override
    {
        captions << QStringLiteral("colour");
        return colour;
    }
    std::optional<QFont> pickFont(QWidget *, const QFont &) override
    {
        captions << QStringLiteral("font");
        return font;
    }
    QString pickFolder(QWidget *, const QString &caption, const QString &start) override
    {
        captions << caption;
        lastStart = start;
        return folder;
    }
    QString pickOpenFile(
        QWidget *, const QString &caption, const QString &start, const QString &filter) override
    {
        captions << caption;
        lastStart = start;
        lastFilter = filter;
        return openFile;
    }
    QString pickSaveFile(
        QWidget *, const QString &caption, const QString &start, const QString &filter) override
    {
        captions << caption;
        lastStart = start;
        lastFilter = filter;
        return saveFile;
    }
    QString lastSelectedFilter() const override { return selectedFilter; }
};
