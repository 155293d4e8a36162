// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/faqwindow.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Fills a fixed-size dialog with two tabs of read-only advice. `page()` turns one translated text
// into a label, and the constructor adds each label to the tab widget, which takes ownership;
// until then the label has no parent.
QWidget *page(const QString &text)
{
    auto *label = new QLabel;
    // The texts keep Windows line breaks; a label wants plain ones.
    label->setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The window cannot be widened, so long lines have to wrap to stay readable.
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMargin(10);
    return label;
}

} // namespace

FaqWindow::FaqWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(tr("常见问题解疑"));
    auto *tabs = new QTabWidget(this);
    tabs->addTab(
        page(tr("1、右键管理员模式运行程序\r\n"
                "2、右键程序--属性--兼容性--修改为WINDOWS7兼容模式\r\n"
                "3、请查看当前是否为Administrator管理员或者修改当前普通管理员的权限为最高\r\n"
                "4、以上均失败时，请联系作者")),
        tr("WIN10无法打开"));
    tabs->addTab(page(tr("1、当前打开的数据库非标准数据库（是其他引擎转换过来的）\r\n"
                         "2、自行转换为标准格式的数据库（此处的标准指的是字段位置）\r\n"
                         "3、自行修改自定义中文")),
        tr("字段错位"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(tabs);
    // About 40 characters across; as tall as the longest answer wraps in this font.
    const int width = fontMetrics().horizontalAdvance(QString(40, QChar(0x6C49)))
        + layout->contentsMargins().left() + layout->contentsMargins().right();
    setFixedSize(
        width, std::max(layout->totalHeightForWidth(width), layout->totalSizeHint().height()));
}
