// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/folderedit.h"

#include "common/ui/pickers.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

// Couples a path edit with a folder button and reports settled changes. Finished typing,
// `setText()` and a chosen folder all end in `settle()`, which compares the text with `m_reported`
// and emits only on a difference. `m_reported` starts as the text shown, so leaving the untouched
// box emits nothing.
FolderEdit::FolderEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QPushButton(tr("选择服务端目录"), this))
    , m_reported(QStringLiteral("D:\\MirServer"))
{
    setToolTip(tr("请选择服务端根目录或数据库目录，如需选择指定数据库，请使用菜单栏中的打开"));
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setText(m_reported);
    QFont bold = m_edit->font();
    bold.setBold(true);
    m_edit->setFont(bold);
    QPalette blue = m_edit->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    m_edit->setPalette(blue);
    m_button->setObjectName(QStringLiteral("button"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);

    connect(m_edit, &QLineEdit::editingFinished, this, &FolderEdit::settle);
    connect(m_button, &QPushButton::clicked, this, &FolderEdit::chooseFolder);
}

QString FolderEdit::text() const
{
    return m_edit->text();
}

void FolderEdit::setText(const QString &text)
{
    m_edit->setText(text);
    settle();
}

bool FolderEdit::chooseFolder()
{
    const QString folder
        = Pickers::instance().pickFolder(this, tr("请选择一个目录，软件将自动识别"), text());
    // An empty path means no folder was chosen; the text stays and nothing is emitted.
    if (folder.isEmpty())
        return false;
    // On Windows `D:/MirServer` becomes `D:\MirServer`, the form of the initial text, so the same
    // folder does not count as a change.
    setText(QDir::toNativeSeparators(folder));
    return true;
}

void FolderEdit::settle()
{
    const QString now = m_edit->text();
    if (now == m_reported)
        return;
    // Stored before the signal, so a slot that causes another `settle()` with the same text does
    // not emit again.
    m_reported = now;
    Q_EMIT textChanged(now);
}
