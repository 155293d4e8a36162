// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/databasebackup.h"

#include "exchange/generationoptions.h"
#include "shell/editorstate.h"

#include <QDialog>
#include <QElapsedTimer>

#include <array>
#include <functional>

class DataModule;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

/// The conversion and generation dialog (`TForm7`, "数据库转换与生成"): collects the engine,
/// the tables, the storage form and the two options, runs DatabaseGenerator and reports.
/// It closes and reopens the editor's Paradox table around the replacement of its file.
class ConversionDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversionDialog)
public:
    /// `serverDirectory` gives the main window's server directory.
    ConversionDialog(DataModule &data, EditorState &state, std::function<QString()> serverDirectory,
        QWidget *parent = nullptr);

    /// The backup made before a live table is replaced (the main window's `AutoBack`). Without
    /// one, a conversion that replaces live tables is refused.
    /// The backup made before live tables are replaced (the main window's `AutoBack`).
    void setBackup(std::function<Outcome<BackupFolder>(const QString &prefix)> backup)
    {
        m_backup = std::move(backup);
    }

    /// "开始执行".
    void start();

public Q_SLOTS:
    void reject() override;

private:
    /// What the completion notice adds when live tables were replaced: which, and where the
    /// backup made before went.
    static QString replacementNote(const QStringList &replaced, const QString &backupFolder);
    void engineChanged(int index);
    void updateStart();
    void showProgress(const GenerationProgress &progress);
    void releaseTable(const QString &table);
    void reopenTable(const QString &table);

    DataModule &m_data;
    EditorState &m_state;
    std::function<QString()> m_serverDirectory;
    std::function<Outcome<BackupFolder>(const QString &prefix)> m_backup;
    QString m_databaseDirectory; ///< of the run in progress
    /// The filter of a table released for its replacement, given to the table reopened.
    std::array<std::pair<QString, bool>, 3> m_filters;
    bool m_running = false;
    QElapsedTimer m_sinceEvents;

    QComboBox *m_engine = nullptr;
    QLabel *m_hint = nullptr;
    std::array<QCheckBox *, 3> m_tables {};
    QComboBox *m_form = nullptr;
    QCheckBox *m_import = nullptr;
    QCheckBox *m_backupBox = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_start = nullptr;
};
