// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/editorstate.h"

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;
class QRadioButton;
class QTableWidget;
class SettingsStore;

/// The caption scheme editor (`TForm8`): the captions of the applied scheme as three sheets, the
/// list of schemes, adding, selecting, saving, deleting and copying the built-in captions.
class SchemeEditor final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SchemeEditor)
public:
    /// `fieldNames` gives the field names of a table as the main window has it open.
    SchemeEditor(SettingsStore &store, std::function<QStringList(TableId)> fieldNames,
        QWidget *parent = nullptr);

    /// Reloads sheets and list from the store (`ClearXLS`, `ShowZDY`, `ReadXLS`).
    void reload();
    /// A click on list row `row`: selects that scheme.
    void selectRow(int row);
    /// "添加".
    void addScheme();
    /// "保存并应用".
    void saveAndApply();
    /// "删除勾选项".
    void deleteChecked();
    /// "复制为内置中文".
    void copyBuiltInIntoChecked();

    /// The name of the first checked list row, or empty text.
    QString checkedName() const;

Q_SIGNALS:
    /// The built-in captions were copied: the main grids with captions on apply them again.
    void builtInCopied();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTableWidget *sheet(TableId table) const { return m_sheets[int(table)]; }
    void ClearXLS();
    void ShowZDY();
    void ReadXLS();
    void addListRow(const QString &name);
    void checkOnly(int row);
    QString joinedRow(QTableWidget *sheet, int row) const;

    SettingsStore &m_store;
    std::function<QStringList(TableId)> m_fieldNames;
    std::array<QTableWidget *, 3> m_sheets {};
    QTableWidget *m_list = nullptr;
    QLineEdit *m_name = nullptr;
    QRadioButton *m_useBuiltIn = nullptr;
    bool m_loading = false;
};
