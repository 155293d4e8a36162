// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/settingsdialog.h"

#include "shell/connectionmode.h"

#include "common/errorguard.h"
#include "common/ui/pickers.h"
#include "data/serverpaths.h"
#include "shell/backupschedule.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

/// The field editors' switches as the page shows them, top to bottom.
struct FieldGroup
{
    // Also the index of this group's pair in m_fieldSwitches, so the table's order can change
    // without touching the lookup.
    DropDownEditors::Editor editor;
    /// The switch buttons are named "<name>On" and "<name>Off".
    const char *name;
    const char *title;
    // Refers to the setting's name instead of copying it; buildFieldPage() makes the copy its
    // handler keeps.
    const QString &setting;
};

const FieldGroup fieldGroups[] = {
    {DropDownEditors::Editor::StdMode, "stdMode", "开启分类号设置", Setting::stdModeDropDown},
    {DropDownEditors::Editor::Anicount, "anicount", "开启触发号设置", Setting::anicountDropDown},
    {DropDownEditors::Editor::Colour, "colour", "开启选择颜色值", Setting::colourDropDown},
    {DropDownEditors::Editor::Need, "need", "开启条件设置", Setting::needDropDown},
};

// Copies the name into the object name, so a temporary such as the joined "stdModeOn" may be
// passed.
QRadioButton *radio(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// Builds both pages without reading the store; the values arrive in fill() at each showing.
SettingsDialog::SettingsDialog(SettingsStore &store, EditorState &state, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_state(state)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(tr("软件设置"));
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->addTab(buildGeneralPage(), tr("软件常规设置"));
    pages->addTab(buildFieldPage(), tr("字段设置"));
    layout->addWidget(pages);
}

// Lays out the groups first and connects the handlers last, so the start values set here are not
// written to the store. A change is stored as soon as it is made, except for the backup period,
// which waits for the save button.
QWidget *SettingsDialog::buildGeneralPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    auto *backup = new QGroupBox(tr("自动备份"), page);
    auto *backupRow = new QHBoxLayout(backup);
    backupRow->addWidget(new QLabel(tr("周期："), backup));
    m_minutes = new QSpinBox(backup);
    m_minutes->setObjectName(QStringLiteral("periodMinutes"));
    // The period's milliseconds must fit the backup timer.
    m_minutes->setRange(0, BackupSchedule::maxPeriod / 60);
    backupRow->addWidget(m_minutes);
    backupRow->addWidget(new QLabel(tr("分"), backup));
    m_seconds = new QSpinBox(backup);
    m_seconds->setObjectName(QStringLiteral("periodSeconds"));
    m_seconds->setRange(0, 59);
    backupRow->addWidget(m_seconds);
    backupRow->addWidget(new QLabel(tr("秒"), backup));
    m_save = new QPushButton(tr("保存"), backup);
    m_save->setObjectName(QStringLiteral("savePeriod"));
    // Enabled by a change of minutes or seconds and disabled again by savePeriod() and fill().
    m_save->setEnabled(false);
    backupRow->addWidget(m_save);
    m_autoBackup = new QCheckBox(tr("开启"), backup);
    m_autoBackup->setObjectName(QStringLiteral("autoBackupOn"));
    backupRow->addWidget(m_autoBackup);
    backupRow->addWidget(new QLabel(tr("保留最近"), backup));
    m_keptBackups = new QSpinBox(backup);
    m_keptBackups->setObjectName(QStringLiteral("keptPeriodicBackups"));
    m_keptBackups->setRange(0, 9999);
    // Shown in place of 0, the spin box's minimum: 0 stands for keeping every periodic backup.
    m_keptBackups->setSpecialValueText(tr("全部"));
    m_keptBackups->setToolTip(tr("只保留最近的若干份定时备份；手动备份和操作前的备份从不自动删除"));
    backupRow->addWidget(m_keptBackups);
    backupRow->addWidget(new QLabel(tr("份定时备份"), backup));
    grid->addWidget(backup, 0, 0, 1, 2);

    auto *prompts = new QGroupBox(tr("提示设置"), page);
    auto *promptRow = new QHBoxLayout(prompts);
    // The order carries meaning: button i stands for prompt mode i - 1, here and in fill().
    m_prompt = {radio(tr("无提示"), "promptNone", prompts),
        radio(tr("信息框"), "promptBox", prompts), radio(tr("右下角"), "promptCorner", prompts)};
    for (QRadioButton *button : m_prompt)
        promptRow->addWidget(button);
    grid->addWidget(prompts, 1, 0);

    auto *info = new QGroupBox(tr("物品信息显示设置"), page);
    auto *infoRow = new QHBoxLayout(info);
    m_info = {radio(tr("文本模式"), "infoText", info), radio(tr("修改模式"), "infoEdit", info)};
    for (QRadioButton *button : m_info)
        infoRow->addWidget(button);
    grid->addWidget(info, 1, 1);

    auto *otherBackup = new QGroupBox(tr("其他备份"), page);
    auto *otherRow = new QHBoxLayout(otherBackup);
    m_importBackup = new QCheckBox(tr("导入时备份"), otherBackup);
    m_importBackup->setObjectName(QStringLiteral("backupOnImport"));
    otherRow->addWidget(m_importBackup);
    grid->addWidget(otherBackup, 2, 0);

    auto *forms = new QGroupBox(tr("数据库连接模式切换"), page);
    auto *formRow = new QHBoxLayout(forms);
    // fill() finds the button by StorageForms::modeNumber() - 1, so this order has to follow those
    // numbers.
    m_form = {radio(tr("BDE"), "formBde", forms), radio(tr("Access"), "formAccess", forms),
        radio(tr("SQLite"), "formSqlite", forms), radio(tr("MySQL"), "formMySql", forms)};
    m_form[3]->setEnabled(false);
    for (QRadioButton *button : m_form)
        formRow->addWidget(button);
    grid->addWidget(forms, 2, 1);

    auto *names = new QGroupBox(tr("数据库名称设置（若无特殊需求，请勿修改）"), page);
    auto *nameGrid = new QGridLayout(names);
    m_accessName = new QLineEdit(names);
    m_accessName->setObjectName(QStringLiteral("accessName"));
    m_chooseAccess = new QPushButton(tr("选择"), names);
    m_chooseAccess->setObjectName(QStringLiteral("chooseAccess"));
    m_sqliteName = new QLineEdit(names);
    m_sqliteName->setObjectName(QStringLiteral("sqliteName"));
    m_chooseSqlite = new QPushButton(tr("选择"), names);
    m_chooseSqlite->setObjectName(QStringLiteral("chooseSqlite"));
    nameGrid->addWidget(new QLabel(tr("Access 数据库："), names), 0, 0);
    nameGrid->addWidget(m_accessName, 0, 1);
    nameGrid->addWidget(m_chooseAccess, 0, 2);
    nameGrid->addWidget(new QLabel(tr("SQLite 数据库："), names), 1, 0);
    nameGrid->addWidget(m_sqliteName, 1, 1);
    nameGrid->addWidget(m_chooseSqlite, 1, 2);
    grid->addWidget(names, 3, 0, 1, 2);

    auto *others = new QGroupBox(tr("其他（鼠标悬停可查看改具体使用方法）"), page);
    others->setToolTip(tr("当数据行选择的是最后时\n可使用方向键的 ↓ 新增\n一行空白数据\n"));
    auto *othersRow = new QHBoxLayout(others);
    m_downKey = new QCheckBox(tr("方向键追加空白行"), others);
    m_downKey->setObjectName(QStringLiteral("downKeyAppends"));
    othersRow->addWidget(m_downKey);
    grid->addWidget(others, 4, 0);

    // Two empty groups keep room for later settings.
    auto *spare1 = new QGroupBox(tr("备用"), page);
    spare1->setObjectName(QStringLiteral("spare1"));
    grid->addWidget(spare1, 4, 1);
    auto *spare2 = new QGroupBox(tr("备用"), page);
    spare2->setObjectName(QStringLiteral("spare2"));
    spare2->setMinimumHeight(50);
    grid->addWidget(spare2, 5, 0, 1, 2);

    connect(m_minutes, &QSpinBox::valueChanged, this, [this] {
        // Lowering the maximum also cuts the seconds already entered when they exceed it.
        choosePeriodLimits();
        m_save->setEnabled(true);
    });
    connect(m_seconds, &QSpinBox::valueChanged, this, [this] { m_save->setEnabled(true); });
    connect(m_keptBackups, &QSpinBox::valueChanged, this, [this](int kept) {
        ErrorGuard::run([this, kept] { m_store.writeInteger(Setting::keptPeriodicBackups, kept); });
    });
    connect(
        m_save, &QPushButton::clicked, this, [this] { ErrorGuard::run([this] { savePeriod(); }); });
    connect(m_autoBackup, &QCheckBox::toggled, this, [this](bool on) {
        // Stored before the signal, so a receiver that reads the store finds the new value.
        m_store.writeFlag(Setting::autoBackup, on);
        Q_EMIT autoBackupSwitched();
    });
    connect(m_importBackup, &QCheckBox::toggled, this, [this](bool on) {
        m_store.writeFlag(Setting::backupBeforeImport, on);
        m_state.backupBeforeImport = on;
    });
    connect(m_downKey, &QCheckBox::toggled, this, [this](bool on) {
        m_store.writeFlag(Setting::downKeyAppends, on);
        Q_EMIT downKeyAppendsChanged(on);
    });
    for (int i = 0; i < 3; ++i) {
        connect(m_prompt[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            // A switch toggles two buttons, the one left and the one chosen; the former is skipped
            // so that the mode is written once.
            if (!checked)
                return;
            // "右下角" is button 2 and stores 1; "无提示" is button 0 and stores -1.
            m_store.writeInteger(Setting::promptMode, i - 1);
            m_state.promptMode = i - 1;
        });
    }
    for (int i = 0; i < 2; ++i) {
        connect(m_info[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (!checked)
                return;
            m_store.writeInteger(Setting::itemInfoMode, i);
            m_state.itemInfoMode = i;
            Q_EMIT itemInfoModeChosen(i);
        });
    }
    for (int i = 0; i < 4; ++i) {
        // "MySQL" (never enabled) would share the SQLite handler.
        const StorageForm form = i == 0 ? StorageForm::Paradox
            : i == 1                    ? StorageForm::Access
                                        : StorageForm::Sqlite;
        connect(m_form[i], &QRadioButton::toggled, this, [this, form](bool checked) {
            if (!checked)
                return;
            // Store and state both hold the new form before the signal goes out.
            ConnectionMode::write(m_store, form);
            m_state.connectionMode = form;
            Q_EMIT connectionFormChosen(form);
        });
    }
    // Fires for text set by chooseFile() as well as for typing, which is how a picked name gets
    // stored; fill() blocks it.
    connect(m_accessName, &QLineEdit::textChanged, this,
        [this](const QString &text) { m_store.writeText(Setting::accessFileName, text); });
    connect(m_sqliteName, &QLineEdit::textChanged, this,
        [this](const QString &text) { m_store.writeText(Setting::sqliteFileName, text); });
    connect(m_chooseAccess, &QPushButton::clicked, this,
        [this] { chooseFile(m_accessName, tr("Accesees数据库(*.mdb)")); });
    connect(m_chooseSqlite, &QPushButton::clicked, this,
        [this] { chooseFile(m_sqliteName, tr("SQLite数据库(*.DB)")); });
    return page;
}

QWidget *SettingsDialog::buildFieldPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    for (const FieldGroup &group : fieldGroups) {
        auto *box = new QGroupBox(tr(group.title), page);
        auto *row = new QHBoxLayout(box);
        auto *on = radio(tr("开启"), (QByteArray(group.name) + "On").constData(), box);
        auto *off = radio(tr("关闭"), (QByteArray(group.name) + "Off").constData(), box);
        // Set before the handler is connected, so it writes nothing to the store.
        on->setChecked(true);
        row->addWidget(on);
        row->addWidget(off);
        m_fieldSwitches[std::size_t(group.editor)] = {on, off};
        // Plain copies for the handler, which captures them by value and runs long after the loop
        // has ended.
        const DropDownEditors::Editor editor = group.editor;
        const QString setting = group.setting;
        // The off button's toggle mirrors the on button's; one handler is enough.
        connect(on, &QRadioButton::toggled, this, [this, editor, setting](bool checked) {
            m_store.writeFlag(setting, checked);
            Q_EMIT fieldEditorSwitched(editor);
        });
        column->addWidget(box);
    }
    column->addStretch(1);
    return page;
}

QRadioButton *SettingsDialog::fieldSwitch(DropDownEditors::Editor editor, bool on) const
{
    // The pair is stored as {on, off}, so on is index 0.
    return m_fieldSwitches[std::size_t(editor)][on ? 0 : 1];
}

void SettingsDialog::choosePeriodLimits()
{
    // At the largest minutes only the seconds that keep the period within the timer remain.
    const int maxMinutes = BackupSchedule::maxPeriod / 60;
    // With a maxPeriod of 125 seconds, for instance, 2 minutes would leave 0 to 5 seconds, and
    // fewer minutes the full 0 to 59.
    m_seconds->setMaximum(m_minutes->value() == maxMinutes ? BackupSchedule::maxPeriod % 60 : 59);
}

void SettingsDialog::savePeriod()
{
    m_save->setEnabled(false);
    // Computed in 64 bits, so the product cannot overflow before clampedPeriod() limits it: 62
    // minutes and 5 seconds come to 3725.
    const int period
        = BackupSchedule::clampedPeriod(qint64(m_minutes->value()) * 60 + m_seconds->value());
    // The period travels with the signal, because the store still holds the former one at this
    // moment.
    Q_EMIT periodSaved(period);
    m_store.writeInteger(Setting::backupPeriod, period);
}

void SettingsDialog::chooseFile(QLineEdit *box, const QString &filter)
{
    const QString start = ServerPaths::findExisting(
        ServerPaths::databaseDirectory(m_store.readText(Setting::serverDirectory)));
    const QString chosen = Pickers::instance().pickOpenFile(this, tr("选择"), start, filter);
    // A cancelled choice comes back empty and leaves the box alone. Otherwise the folder is
    // dropped and the bare file name kept; setting the text triggers the handler that stores it.
    if (!chosen.isEmpty())
        box->setText(QFileInfo(chosen).fileName());
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Guarded so that an error from the store does not leave Qt's event handler.
    ErrorGuard::run([this] { fill(); });
}

void SettingsDialog::fill()
{
    // Holds the signals of the pages' controls back until this function returns. Without it,
    // showing the stored values would run the handlers, writing them back and announcing a
    // connection form nobody chose.
    std::vector<QSignalBlocker> blockers;
    for (QWidget *control : findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QSpinBox *>(control)
            || qobject_cast<QLineEdit *>(control))
            blockers.emplace_back(control);
    }

    // Refreshes the state from the store; the two modes below are taken from the state instead.
    m_state.promptMode = m_store.readInteger(Setting::promptMode);
    // A mode outside -1 to 1 leaves the buttons as they are, since it would index past m_prompt.
    if (m_state.promptMode >= -1 && m_state.promptMode <= 1)
        m_prompt[m_state.promptMode + 1]->setChecked(true);
    if (m_state.itemInfoMode == 0 || m_state.itemInfoMode == 1)
        m_info[m_state.itemInfoMode]->setChecked(true);
    // modeNumber() is used as counting from 1, the buttons count from 0. With no mode chosen yet,
    // no button is set.
    if (m_state.connectionMode)
        m_form[StorageForms::modeNumber(*m_state.connectionMode) - 1]->setChecked(true);
    // Checks the button that fits the flag; its partner goes off by itself, as the two exclude
    // each other within their box.
    for (const FieldGroup &group : fieldGroups)
        fieldSwitch(group.editor, m_store.readFlag(group.setting))->setChecked(true);
    m_accessName->setText(m_store.readText(Setting::accessFileName));
    m_sqliteName->setText(m_store.readText(Setting::sqliteFileName));
    // Clamped, so that a stored value out of range still fits the boxes. A period of 3725 is shown
    // as 62 minutes and 5 seconds.
    const int period = BackupSchedule::clampedPeriod(m_store.readInteger(Setting::backupPeriod));
    m_minutes->setValue(period / 60);
    // Called by hand, since the minutes box's signal is blocked. It comes before the seconds are
    // set: a maximum left from an earlier period could cut them short.
    choosePeriodLimits();
    m_seconds->setValue(period % 60);
    m_autoBackup->setChecked(m_store.readFlag(Setting::autoBackup));
    // Missing on stores older than the option: every backup is kept.
    m_keptBackups->setValue(m_store.readText(Setting::keptPeriodicBackups).toInt());
    m_importBackup->setChecked(m_store.readFlag(Setting::backupBeforeImport));
    m_downKey->setChecked(m_store.readFlag(Setting::downKeyAppends));
    // Drops the mark of a change that was left unsaved at an earlier showing.
    m_save->setEnabled(false);
}
