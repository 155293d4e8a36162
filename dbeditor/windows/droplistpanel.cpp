// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/droplistpanel.h"

#include "common/errorguard.h"
#include "common/prompt.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {
// The two captions double as the button's state: createOrSave() compares the button text with the
// translated save caption to choose between saving and creating. The translation context must stay
// the class name, or tr() in the members would not find the translated text.
const char saveCaption[] = QT_TRANSLATE_NOOP("DropListPanel", "保存爆率");
const char createCaption[] = QT_TRANSLATE_NOOP("DropListPanel", "创建爆率");
} // namespace

DropListPanel::DropListPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DropListPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(tr("爆率修改"), this);
    outer->addWidget(group);
    auto *layout = new QVBoxLayout(group);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("怪物名称："), group));
    m_name = new QLineEdit(group);
    m_name->setObjectName(QStringLiteral("DropMonsterName"));
    m_name->setReadOnly(true);
    m_name->setEnabled(false);
    nameRow->addWidget(m_name, 1);
    layout->addLayout(nameRow);

    auto *buttons = new QHBoxLayout;
    m_button = new QPushButton(tr(saveCaption), group);
    m_button->setObjectName(QStringLiteral("DropSaveButton"));
    m_button->setEnabled(false);
    auto *advanced = new QPushButton(tr("爆率高级设置"), group);
    advanced->setObjectName(QStringLiteral("DropAdvancedButton"));
    buttons->addWidget(m_button);
    buttons->addWidget(advanced);
    layout->addLayout(buttons);

    auto *note = new QLabel(tr("仅显示普通爆率，更多功能爆率页面"), group);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    QPalette blue = note->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    note->setPalette(blue);
    layout->addWidget(note);

    m_text = new QPlainTextEdit(group);
    m_text->setObjectName(QStringLiteral("DropList"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setEnabled(false);
    layout->addWidget(m_text, 1);
    showNotice(QString());

    connect(m_button, &QPushButton::clicked, this, &DropListPanel::createOrSave);
}

QString DropListPanel::filePath() const
{
    // The optional is empty before the first load, after a failed one and when the folder is
    // missing.
    return m_file ? m_file->path() : QString();
}

void DropListPanel::showNotice(const QString &text)
{
    QPalette grey = m_text->palette();
    grey.setColor(QPalette::Text, Qt::gray);
    m_text->setPalette(grey);
    // A notice (a long path, a refusal) wraps at the panel's edge; a list keeps its lines.
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setPlainText(text);
}

void DropListPanel::showList(const QString &text)
{
    m_text->setPalette(QPalette());
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlainText(text);
    m_text->setEnabled(true);
}

void DropListPanel::clear()
{
    // A save must never reach the file of the monster shown before, so everything goes first.
    m_file.reset();
    m_button->setText(tr(saveCaption));
    m_button->setEnabled(false);
    m_text->setEnabled(false);
    showNotice(QString());
    m_name->clear();
}

void DropListPanel::reset(const QString &serverRoot)
{
    clear();
    m_serverRoot = serverRoot;
}

void DropListPanel::load(const QString &monsterName)
{
    if (monsterName.isEmpty())
        return;
    clear();
    m_name->setText(monsterName);

    ErrorGuard::run(
        [&] {
            DropListFile file = DropListFile::locate(m_serverRoot, monsterName);
            if (!file.folderExists()) {
                // The folder is the server's to make; a list cannot be created without it.
                showNotice(tr("未找到爆率目录：%1").arg(QDir::toNativeSeparators(file.folder())));
                return;
            }
            if (file.exists()) {
                showList(file.read());
                m_button->setEnabled(true);
            } else {
                m_button->setText(tr(createCaption));
                m_button->setEnabled(true);
                showNotice(tr("该怪物未发现任何爆率！"));
            }
            m_file = std::move(file);
        },
        [this](const QString &message, ToolkitError::Kind) { showNotice(message); });
}

void DropListPanel::createOrSave()
{
    if (!m_file)
        return;
    ErrorGuard::run(
        [this] {
            if (m_button->text() == tr(saveCaption)) {
                m_file->save(m_text->toPlainText());
                return;
            }
            m_file->create();
            showList(QString());
            m_button->setText(tr(saveCaption));
        },
        [this](const QString &message, ToolkitError::Kind) {
            Prompt::instance().message(window(), tr("提示"), message, Prompt::Icon::Warning);
        });
}

void DropListPanel::showLine(qint64 line)
{
    if (!m_file || !m_text->isEnabled() || line < 1 || line > m_text->blockCount())
        return;
    QTextCursor cursor(m_text->document()->findBlockByNumber(int(line - 1)));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_text->setTextCursor(cursor);
    m_text->ensureCursorVisible();
    m_text->setFocus();
}
