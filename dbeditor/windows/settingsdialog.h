// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/editorstate.h"
#include "windows/dropdowneditors.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class SettingsStore;

/// The settings dialog (`TForm2`, "软件设置"): every control stores its setting the moment the
/// user changes it; what the running editor must do about it is asked through the signals.
///
/// Each showing fills the controls from the store and the in-memory state with their signals
/// blocked, so filling never stores, switches a storage form or restarts a timer.
class SettingsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsDialog)
public:
    SettingsDialog(SettingsStore &store, EditorState &state, QWidget *parent = nullptr);

    /// Fills the controls (done by every showing). Throws ToolkitError when a setting cannot be
    /// read.
    void fill();

    QSpinBox *minutesBox() const { return m_minutes; }
    QSpinBox *secondsBox() const { return m_seconds; }
    QPushButton *saveButton() const { return m_save; }
    /// How many periodic backups to keep; 0 ("全部") keeps them all.
    QSpinBox *keptBackupsBox() const { return m_keptBackups; }
    QCheckBox *autoBackupBox() const { return m_autoBackup; }
    QCheckBox *importBackupBox() const { return m_importBackup; }
    QCheckBox *downKeyBox() const { return m_downKey; }
    /// "无提示", "信息框", "右下角".
    QRadioButton *promptButton(int mode) const { return m_prompt[mode + 1]; }
    /// "文本模式", "修改模式".
    QRadioButton *infoButton(int mode) const { return m_info[mode]; }
    /// "BDE", "Access", "SQLite", "MySQL" for 1 to 4.
    QRadioButton *formButton(int form) const { return m_form[form - 1]; }
    QLineEdit *accessNameBox() const { return m_accessName; }
    QLineEdit *sqliteNameBox() const { return m_sqliteName; }
    QPushButton *chooseAccessButton() const { return m_chooseAccess; }
    QPushButton *chooseSqliteButton() const { return m_chooseSqlite; }
    /// The "开启" (on) or "关闭" (off) button of a field editor's switch.
    QRadioButton *fieldSwitch(DropDownEditors::Editor editor, bool on) const;

Q_SIGNALS:
    /// A storage form was chosen and stored: the database is to be loaded again.
    void connectionFormChosen(StorageForm form);
    /// The item information view was chosen: 0 text, 1 edit.
    void itemInfoModeChosen(int mode);
    /// "方向键追加空白行" changed.
    void downKeyAppendsChanged(bool on);
    /// The automatic backup switch changed: the periodic backup follows the store again.
    void autoBackupSwitched();
    /// "保存" stored a new period in seconds.
    void periodSaved(int seconds);
    /// A field editor's switch changed: it is to be attached again.
    void fieldEditorSwitched(DropDownEditors::Editor editor);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildFieldPage();
    void choosePeriodLimits();
    void savePeriod();
    void chooseFile(QLineEdit *box, const QString &filter);

    SettingsStore &m_store;
    EditorState &m_state;
    QSpinBox *m_minutes = nullptr;
    QSpinBox *m_seconds = nullptr;
    QPushButton *m_save = nullptr;
    QSpinBox *m_keptBackups = nullptr;
    QCheckBox *m_autoBackup = nullptr;
    QCheckBox *m_importBackup = nullptr;
    QCheckBox *m_downKey = nullptr;
    std::array<QRadioButton *, 3> m_prompt {};
    std::array<QRadioButton *, 2> m_info {};
    std::array<QRadioButton *, 4> m_form {};
    QLineEdit *m_accessName = nullptr;
    QLineEdit *m_sqliteName = nullptr;
    QPushButton *m_chooseAccess = nullptr;
    QPushButton *m_chooseSqlite = nullptr;
    /// On and off buttons per editor, in the order of DropDownEditors::Editor.
    std::array<std::array<QRadioButton *, 2>, 4> m_fieldSwitches {};
};
