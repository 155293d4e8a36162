// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/modepanel.h"

#include "ui/historybox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Builds the panel of one mode and reads it back as the input of a run. The constructor makes only
// the widgets its mode has and leaves the other pointers null; input() and historyBoxes() then
// test those pointers instead of the mode. The mode also gives a prefix that goes into object
// names and into the folder box's history section. The main window connects the buttons and calls
// input() when a run starts.
QCheckBox *checkBox(const QString &text, const QString &name, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

ModePanel::ModePanel(RunMode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
{
    const bool replace = mode == RunMode::Replace;
    const bool find = mode == RunMode::Find;
    // For a find this gives the object names "FindPanel" and "StartFindButton" and the history
    // section "FindPath". Changing a prefix would also change the section under which folders are
    // saved.
    const QString prefix = replace ? QStringLiteral("Replace")
        : find                     ? QStringLiteral("Find")
                                   : QStringLiteral("Restore");
    setObjectName(prefix + QLatin1String("Panel"));

    auto *grid = new QGridLayout;
    // The last widget of each line advances the row, so lines a mode lacks leave no gap. In the
    // replace panel the checks land in row 4, in the find panel in row 3, in the restore panel in
    // row 1.
    int row = 0;
    m_folder = new HistoryBox(prefix + QLatin1String("Path"), this);
    m_browse = new QPushButton(tr("浏览"), this);
    m_browse->setObjectName(prefix + QLatin1String("BrowseButton"));
    grid->addWidget(new QLabel(tr("文件路径:"), this), row, 0);
    grid->addWidget(m_folder, row, 1);
    grid->addWidget(m_browse, row++, 2);

    if (replace || find) {
        // The two panels keep separate histories: "FindContent" belongs to the replace panel and
        // "FindFindContent" to the find panel.
        m_findText = new HistoryBox(
            replace ? QStringLiteral("FindContent") : QStringLiteral("FindFindContent"), this);
        grid->addWidget(new QLabel(tr("查找内容:"), this), row, 0);
        grid->addWidget(m_findText, row++, 1, 1, 2);
    }
    if (replace) {
        m_replacement = new HistoryBox(QStringLiteral("ReplaceContent"), this);
        grid->addWidget(new QLabel(tr("替换内容:"), this), row, 0);
        grid->addWidget(m_replacement, row++, 1, 1, 2);
    }
    if (replace || find) {
        // A plain combo box and not a HistoryBox, so historyBoxes() leaves it out and a typed mask
        // is not saved with the histories.
        m_mask = new QComboBox(this);
        m_mask->setObjectName(prefix + QLatin1String("MaskBox"));
        m_mask->setEditable(true);
        // Otherwise pressing Enter would add the typed mask to the list.
        m_mask->setInsertPolicy(QComboBox::NoInsert);
        m_mask->addItems(replace ? RunSetup::replaceMasks() : RunSetup::findMasks());
        m_mask->setCurrentIndex(0); // "*.txt" or "*.*"
        grid->addWidget(new QLabel(tr("文件格式:"), this), row, 0);
        grid->addWidget(m_mask, row++, 1, 1, 2);
    }

    auto *checks = new QHBoxLayout;
    if (replace || find) {
        m_caseSensitive = checkBox(tr("区分大小写"), prefix + QLatin1String("CaseCheck"), this);
        checks->addWidget(m_caseSensitive);
    }
    if (replace) {
        m_backup = checkBox(tr("替换前备份文件(*.rpk)"), QStringLiteral("BackupCheck"), this);
        checks->addWidget(m_backup);
    }
    if (mode == RunMode::Restore) {
        m_restore = checkBox(tr("还原备份文件(*.rpk)"), QStringLiteral("RestoreCheck"), this);
        m_delete = checkBox(tr("删除备份文件(*.rpk)"), QStringLiteral("DeleteCheck"), this);
        checks->addWidget(m_restore);
        checks->addWidget(m_delete);
    }
    m_subfolders = checkBox(tr("包含子文件夹"), prefix + QLatin1String("SubfoldersCheck"), this);
    checks->addWidget(m_subfolders);
    if (replace || find) {
        // MainForm keeps this box the same in the replace and find panels.
        m_gbkOnly = checkBox(tr("全部按GBK编码处理"), prefix + QLatin1String("GbkOnlyCheck"), this);
        m_gbkOnly->setToolTip(tr("不勾选时, 带BOM或有效的UTF-8文件按UTF-8查找和替换"));
        checks->addWidget(m_gbkOnly);
    }
    checks->addStretch();
    grid->addLayout(checks, row++, 0, 1, 3);
    // The column of the text boxes takes all extra width.
    grid->setColumnStretch(1, 1);

    m_start = new QPushButton(replace ? tr("开始替换")
            : find                    ? tr("开始查找")
                                      : tr("开始还原"),
        this);
    m_start->setObjectName(QLatin1String("Start") + prefix + QLatin1String("Button"));
    // Lets the button grow to the full height of the grid beside it.
    m_start->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_start->setMinimumWidth(90);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid, 1);
    layout->addWidget(m_start);
}

// An option the mode lacks comes out as false, and a text it lacks stays as RunInput starts it.
// The folder box and the subfolder check exist in all modes and need no test.
RunInput ModePanel::input() const
{
    RunInput in;
    in.mode = m_mode;
    in.folder = m_folder->typed();
    if (m_findText)
        in.findText = m_findText->typed();
    if (m_replacement)
        in.replacement = m_replacement->typed();
    if (m_mask)
        in.mask = m_mask->currentText();
    in.caseSensitive = m_caseSensitive && m_caseSensitive->isChecked();
    in.backup = m_backup && m_backup->isChecked();
    in.includeSubfolders = m_subfolders->isChecked();
    in.restore = m_restore && m_restore->isChecked();
    in.deleteBackups = m_delete && m_delete->isChecked();
    // Detect needs a box that exists and is clear. Without a box, as in the restore panel, the
    // rule is AllGbk.
    in.encoding
        = m_gbkOnly && !m_gbkOnly->isChecked() ? EncodingRule::Detect : EncodingRule::AllGbk;
    return in;
}

// Only the edit line changes; the folder joins the list once a run has saved the histories.
void ModePanel::setFolder(const QString &folder)
{
    m_folder->setEditText(folder);
}

QList<HistoryBox *> ModePanel::historyBoxes() const
{
    QList<HistoryBox *> out {m_folder};
    if (m_findText)
        out << m_findText;
    if (m_replacement)
        out << m_replacement;
    return out;
}

QString ModePanel::browseTitle() const
{
    // With no default case, a compiler that checks switches over enums can warn when a mode is
    // added. Restore leaves the switch, so the function ends in a return for any value.
    switch (m_mode) {
    case RunMode::Replace:
        return tr("请选择需要替换的目录:");
    case RunMode::Find:
        return tr("请选择需要查找的目录:");
    case RunMode::Restore:
        break;
    }
    return tr("请选择需要还原的目录:");
}
