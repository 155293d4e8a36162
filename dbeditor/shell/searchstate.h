// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <array>

/// What the search boxes remember across mode switches and loads (`Layin`).
struct SearchState
{
    struct Page
    {
        QString fuzzyText;
        QString fieldText;
        QString fieldName;
    };
    /// Items, monsters, skills.
    std::array<Page, 3> pages;
    /// One saved check state per item category.
    QList<bool> savedCategories;
};

/// The table filter of a field search: field = 'text', a quote inside doubled.
QString fieldSearchFilter(const QString &fieldName, const QString &text);

/// The caption of a search group: "搜索    <field>   字段", or the hint when no field is chosen.
QString fieldSearchCaption(const QString &fieldName);
