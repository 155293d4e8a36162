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
    /// The "开启" (on) or "关闭" (off) button of a field editor's switch.
    QRadioButton *fieldSwitch(DropDownEditors::Editor editor, bool on) const;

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
