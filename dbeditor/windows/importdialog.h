// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windows/exchangehost.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

/// The import dialog (`TForm3`, "数据导入"): the text box, the file path, the table choice, the
/// emptying and overwrite-by-Idx boxes and the gauge. Checking and storing are ImportParser's
/// and TextImport's.
class ImportDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportDialog)
public:
    explicit ImportDialog(ExchangeHost host, QWidget *parent = nullptr);

    /// What becoming active does: the table of the main window's page.
    void prepare();
    /// Puts the non-blank lines of the file at `path` into the text box, replacing its text.
    /// False (and told) when the file cannot be read; the text box is then empty.
    bool loadFile(const QString &path);
    /// "开始导入".
    void startImport();
    /// "清空文本".
    void clearText();

    TableId table() const;
    void setTable(TableId table);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    /// Enables the boxes and buttons by the text and the chosen table.
    void applyEnablingRules();
    void setWorking(bool working);

    ExchangeHost m_host;
    QPlainTextEdit *m_text = nullptr;
    QLineEdit *m_path = nullptr;
    QPushButton *m_browse = nullptr;
    std::array<QRadioButton *, 3> m_tables {};
    QCheckBox *m_empty = nullptr;
    QCheckBox *m_overwrite = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_start = nullptr;
    QProgressBar *m_gauge = nullptr;
};
