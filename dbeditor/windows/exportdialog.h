// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/textexport.h"
#include "windows/exchangehost.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class SettingsStore;

/// The export dialog (`TForm4`, "数据导出"): the table, format, separator, field and decoration
/// choices, and the buttons of the four exports. The writing itself is TextExport's.
class ExportDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportDialog)
public:
    ExportDialog(SettingsStore &store, ExchangeHost host, QWidget *parent = nullptr);

    /// What becoming active does: the table of the main window's page, its fields, the stored
    /// options and texts.
    void prepare();
    /// "导出": TXT or CSV by the chosen format.
    void exportTable();
    /// "仅导出字段".
    void exportField();
    /// "导出物品分类".
    void exportCategories();

    /// The table the radio buttons choose.
    TableId table() const;
    void setTable(TableId table);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void fillFields();
    void updateFormatCaption();
    void updateDecoration();
    void storeDecoration(bool before);
    /// Runs one export with the dialog's choices; reports and finishes as the buttons do.
    void runExport(ExportFormat format, TableId table);

    SettingsStore &m_store;
    ExchangeHost m_host;
    QLineEdit *m_folder = nullptr;
    QRadioButton *m_semicolon = nullptr;
    QRadioButton *m_comma = nullptr;
    QComboBox *m_decoration = nullptr;
    QLineEdit *m_before = nullptr;
    QLineEdit *m_after = nullptr;
    std::array<QRadioButton *, 3> m_tables {};
    QCheckBox *m_showAfter = nullptr;
    QCheckBox *m_closeAfter = nullptr;
    QGroupBox *m_formatGroup = nullptr;
    QRadioButton *m_txt = nullptr;
    QRadioButton *m_csv = nullptr;
    QComboBox *m_field = nullptr;
    QCheckBox *m_forceAll = nullptr;
    QProgressBar *m_gauge = nullptr;
    QWidget *m_controls = nullptr;
    bool m_loading = false;
};
