// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pinmarkwindow.h"

#include "core/annotation.h"
#include "ui/colourpicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>

namespace {
// Lets the user fill in one map annotation and writes the generated lines into a log box. The
// constructor builds the controls at fixed positions, then sets the starting colour and the
// stay-on-top flag. The picker drives the colour box through updateColour, while generate reads
// the text boxes, so the colour box and not the picker decides what goes into the block.
// Annotation builds the block's text.
constexpr quint32 initialColour = 0x00D8D8;
constexpr quint32 exampleColour = 0x00FF00;

// Returns the widget it was given, with its own type, so a control can be created, named and
// assigned in one expression.
template<typename T>
T *named(T *widget, const char16_t *name)
{
    widget->setObjectName(QString::fromUtf16(name));
    return widget;
}
} // namespace

PinmarkWindow::PinmarkWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PinmarkWindow"));
    setWindowTitle(QStringLiteral("Pinmark V1.0.0.0 Build 20200908"));
    // The size has to be set before buildControls, which places the status bar by height(): 387 -
    // 22 puts it at 365.
    setFixedSize(526, 387);
    move(50, 50);
    buildControls();

    m_picker->setColour(initialColour);
    // setColour raises no signal, so the colour box must be filled by hand here, and again in
    // loadExample.
    updateColour();
    setStayOnTop(true);
}

void PinmarkWindow::buildControls()
{
    // Fixed positions, as the window has a fixed size; the input rows line up with the lines of
    // the caption label beside them.
    auto *advice = named(
        new QLabel(tr(">> 备注地图名称，与引擎下Mapinfo.txt中的地图名称同步，否则无效！"), this),
        u"标签1");
    advice->setGeometry(5, 4, 515, 18);

    m_log = named(new QPlainTextEdit(this), u"编辑框_日志");
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setGeometry(5, 24, 515, 100);

    auto *heading = named(new QLabel(tr(">> 配置选项(MapDesc1.dat)"), this), u"标签2");
    heading->setGeometry(5, 128, 515, 18);

    const QStringList captions
        = {tr("备注地图中文名："), tr("备注地图坐标Ｘ："), tr("备注地图坐标Ｙ："),
            tr("地图雷达显示名："), tr("备注的文字颜色："), tr("地图的备注模式：")};
    auto *captionLabel = named(new QLabel(captions.join(QStringLiteral("\n\n")), this), u"标签3");
    captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int line = captionLabel->fontMetrics().lineSpacing();
    const int top = 152;
    captionLabel->setGeometry(10, top, 120, line * 12);

    m_mapName = named(new QLineEdit(this), u"编辑框_地图名称");
    m_x = named(new QLineEdit(this), u"编辑框_地图X");
    m_y = named(new QLineEdit(this), u"编辑框_地图Y");
    m_radarName = named(new QLineEdit(this), u"编辑框_雷达名");
    m_picker = named(new ColourPicker(this), u"颜色选择器1");
    m_colourText = named(new QLineEdit(this), u"编辑框_颜色");
    m_mode = named(new QComboBox(this), u"组合框1");
    m_mode->addItems({tr("全景模式"), tr("局部模式")});
    m_mode->setCurrentIndex(0);

    // The cap of two text lines less 2 pixels keeps neighbouring rows from touching, whatever the
    // font.
    const int rowHeight = qMin(2 * line - 2, m_mapName->sizeHint().height());
    // Centres a row on its caption line. With a line of 16 and a row height of 22, row 1 starts at
    // 152 + 32 + 8 - 11 = 181, so its middle is at 192, as is that of the caption line running
    // from 184 to 200.
    auto rowTop = [&](int row) { return top + (2 * row * line) + line / 2 - rowHeight / 2; };
    const int left = 135;
    const int width = 230;
    m_mapName->setGeometry(left, rowTop(0), width, rowHeight);
    m_x->setGeometry(left, rowTop(1), width, rowHeight);
    m_y->setGeometry(left, rowTop(2), width, rowHeight);
    m_radarName->setGeometry(left, rowTop(3), width, rowHeight);
    m_picker->setGeometry(left, rowTop(4), rowHeight + 12, rowHeight);
    // The colour box starts 4 pixels after the picker and gives up the same 16 pixels plus row
    // height in width, so its right edge stays in line with the other boxes.
    m_colourText->setGeometry(left + rowHeight + 16, rowTop(4), width - rowHeight - 16, rowHeight);
    m_mode->setGeometry(left, rowTop(5), width, rowHeight);

    const int side = 385;
    auto *example = named(new QPushButton(tr("载入范例"), this), u"按钮_范例");
    example->setGeometry(side, top, 130, 28);
    m_clearFirst = named(new QCheckBox(tr("生成前清空"), this), u"选择框1");
    m_clearFirst->setChecked(true);
    m_clearFirst->setGeometry(side, top + 34, 130, 22);
    m_onTop = named(new QCheckBox(tr("软件置顶"), this), u"选择框3");
    // Checked before the signal is connected, so this does not call setStayOnTop; the constructor
    // does that itself and must agree with this state.
    m_onTop->setChecked(true);
    m_onTop->setGeometry(side, top + 58, 130, 22);
    m_dual = named(new QCheckBox(tr("双模式生成"), this), u"选择框2");
    m_dual->setChecked(true);
    m_dual->setGeometry(side, top + 82, 130, 22);
    auto *generateButton = named(new QPushButton(tr("一键生成"), this), u"按钮_生成");
    QFont big = generateButton->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    generateButton->setFont(big);
    generateButton->setGeometry(side, top + 110, 130, 60);

    auto *status = named(new QStatusBar(this), u"状态条1");
    status->setSizeGripEnabled(false);
    status->showMessage(tr("Pinmark：为客户端 MapDesc1.dat 生成地图备注行"));
    status->setGeometry(0, height() - 22, this->width(), 22);

    connect(example, &QPushButton::clicked, this, &PinmarkWindow::loadExample);
    connect(generateButton, &QPushButton::clicked, this, &PinmarkWindow::generate);
    // The signal's colour argument is dropped; updateColour asks the picker, which has already
    // stored it.
    connect(m_picker, &ColourPicker::colourPicked, this, &PinmarkWindow::updateColour);
    connect(m_onTop, &QCheckBox::toggled, this, &PinmarkWindow::setStayOnTop);
}

void PinmarkWindow::loadExample()
{
    m_mapName->setText(tr("盟重省"));
    m_x->setText(QStringLiteral("330"));
    m_y->setText(QStringLiteral("330"));
    m_radarName->setText(tr("安全区"));
    m_picker->setColour(exampleColour);
    updateColour();
}

void PinmarkWindow::generate()
{
    if (m_clearFirst->isChecked())
        m_log->clear();
    // The colour text is taken as it stands in the box, so a value typed by hand goes into the
    // block even if it differs from the picker.
    const Annotation::Fields fields {
        m_mapName->text(), m_x->text(), m_y->text(), m_radarName->text(), m_colourText->text()};
    // The dual check box overrides the mode list, whose choice counts only while the box is off.
    const Annotation::Modes modes = m_dual->isChecked() ? Annotation::Modes::Dual
        : m_mode->currentIndex() == 1                   ? Annotation::Modes::Local
                                                        : Annotation::Modes::FullMap;
    // The log keeps the CR LF line ends, so what the user copies is what the file wants.
    QTextCursor end(m_log->document());
    // A new cursor starts at the beginning of the document, so without this move the block would
    // land above the earlier ones.
    end.movePosition(QTextCursor::End);
    end.insertText(Annotation::block(fields, modes));
}

void PinmarkWindow::updateColour()
{
    // Replaces whatever was typed in the colour box.
    m_colourText->setText(Annotation::colourText(m_picker->colour()));
    QPalette palette = m_colourText->palette();
    palette.setColor(QPalette::Text, ColourPicker::toQColor(m_picker->colour()));
    m_colourText->setPalette(palette);
}

void PinmarkWindow::setStayOnTop(bool onTop)
{
    // Must be read before the flag changes, since that hides the window. During construction it is
    // false, so the window is not shown early.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing the flags hides a shown window.
    if (visible)
        show();
}
