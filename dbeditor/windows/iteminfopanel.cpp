// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/iteminfopanel.h"

#include "common/errorguard.h"
#include "data/recordmodel.h"

#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

// Stacks a text list and a record table in one layout and keeps one of them hidden. Switching the
// mode to the table binds a dataset to the record model, and switching back to text unbinds it, so
// a hidden table holds no dataset. While the table is the shown view, a new dataset can be swapped
// in without a mode change. The text lines live in the list widget itself and are read back from
// there. Edits the model could not make are passed on to ErrorGuard.
ItemInfoPanel::ItemInfoPanel(QWidget *parent)
    : QWidget(parent)
    , m_text(new QListWidget(this))
    , m_record(new QTableView(this))
    , m_model(new RecordModel(this))
{
    setObjectName(QStringLiteral("ItemInfoPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text->setObjectName(QStringLiteral("ListBox1"));
    QFont font(QStringList {
        QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(13);
    m_text->setFont(font);
    m_record->setObjectName(QStringLiteral("DBVertGridEh1"));
    m_record->setModel(m_model);
    m_record->horizontalHeader()->hide();
    m_record->horizontalHeader()->setStretchLastSection(true);
    m_record->verticalHeader()->setMinimumWidth(100);
    m_record->setFont(font);
    QPalette blue = m_record->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    m_record->setPalette(blue);
    // The panel starts in text mode, which matches a model that has no dataset yet.
    m_record->hide();
    layout->addWidget(m_text);
    layout->addWidget(m_record);
    connect(m_model, &RecordModel::editFailed, this,
        [](const QString &message, ToolkitError::Kind kind) { ErrorGuard::report(message, kind); });
}

void ItemInfoPanel::setMode(int mode, Dataset *dataset)
{
    if (mode == 0) {
        m_record->hide();
        m_model->setDataset(nullptr);
        m_text->show();
    } else if (mode == 1) {
        m_text->hide();
        m_model->setDataset(dataset);
        m_record->show();
    }
}

void ItemInfoPanel::followDataset(Dataset *dataset)
{
    // isHidden() asks whether the table itself was hidden, not whether it can be seen. A table in
    // record mode on a tab that is not in front therefore still follows, which isVisible() would
    // miss.
    if (!m_record->isHidden())
        m_model->setDataset(dataset);
}

void ItemInfoPanel::setLines(const QStringList &lines)
{
    m_text->clear();
    m_text->addItems(lines);
}

QStringList ItemInfoPanel::lines() const
{
    QStringList out;
    for (int i = 0; i < m_text->count(); ++i)
        out << m_text->item(i)->text();
    return out;
}

QSize ItemInfoPanel::sizeForLines(int lines, int characters) const
{
    // A line's height is what the list's delegate gives an item in this font and style, so
    // the measure holds for whichever Chinese font the system offers.
    QListWidget probe;
    probe.setFont(m_text->font());
    probe.setStyle(m_text->style());
    // One item of full-width characters stands for the widest line expected. The probe is never
    // shown.
    probe.addItem(QString(characters, QChar(0x6C49)));
    const QSize item = probe.sizeHintForIndex(probe.model()->index(0, 0));
    const int frame = 2 * m_text->frameWidth();
    const int scrollBar = m_text->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_text);
    // The scroll bar's width is reserved even when no bar is needed. With items 16 pixels high and
    // a frame of 1 on each side, 20 lines give 20 * 16 + 2 = 322.
    return {item.width() + frame + scrollBar, lines * item.height() + frame};
}
