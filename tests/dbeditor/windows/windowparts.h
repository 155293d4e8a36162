// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/folderedit.h"
#include "windows/droplistpanel.h"
#include "windows/tablepage.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

// The main window's parts as the window tests reach them: by the objectName the window gives
// each, so the window hands none of them out.

/// The part of `parent` named `name`; null when it has none.
template<typename T>
T *partOf(const QObject &parent, const char *name)
{
    return parent.findChild<T *>(QLatin1String(name));
}

/// The page of `table` ("TablePage1" for the items).
inline TablePage *pageOf(const QMainWindow &window, TableId table)
{
    return window.findChild<TablePage *>(QStringLiteral("TablePage%1").arg(int(table) + 1));
}

/// The server directory box above the pages (the version dialog has a "PathDir" of its own).
inline FolderEdit *folderBoxOf(const QMainWindow &window)
{
    return window.centralWidget()->findChild<FolderEdit *>(QStringLiteral("PathDir"));
}

/// The notebook of the three pages.
inline QTabWidget *tabsOf(const QMainWindow &window)
{
    return window.centralWidget()->findChild<QTabWidget *>(
        QStringLiteral("PageControl1"), Qt::FindDirectChildrenOnly);
}

/// Status bar panel `index`, 0 to 6.
inline QLabel *statusPanelOf(const QMainWindow &window, int index)
{
    return window.statusBar()->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(index));
}

/// The drop list panel's monster name, its create-or-save button and its text.
inline QLineEdit *dropNameOf(const DropListPanel &panel)
{
    return partOf<QLineEdit>(panel, "DropMonsterName");
}

inline QPushButton *dropButtonOf(const DropListPanel &panel)
{
    return partOf<QPushButton>(panel, "DropSaveButton");
}

inline QPlainTextEdit *dropTextOf(const DropListPanel &panel)
{
    return partOf<QPlainTextEdit>(panel, "DropList");
}
