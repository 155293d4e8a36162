// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class ColourPicker;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

/// Pinmark's one window: collects an annotation's fields and appends its lines to the log.
class PinmarkWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PinmarkWindow)
public:
    explicit PinmarkWindow(QWidget *parent = nullptr);

    /// "载入范例": fills the fields with the example annotation.
    void loadExample();
    /// "一键生成": appends the annotation block to the log.
    void generate();

private:
    void buildControls();
    /// Writes the picker's colour text into the colour box, drawn in that colour.
    void updateColour();
    void setStayOnTop(bool onTop);

    QPlainTextEdit *m_log = nullptr;
    QLineEdit *m_mapName = nullptr;
    QLineEdit *m_x = nullptr;
    QLineEdit *m_y = nullptr;
    QLineEdit *m_radarName = nullptr;
    ColourPicker *m_picker = nullptr;
    QLineEdit *m_colourText = nullptr;
    QComboBox *m_mode = nullptr;
    QCheckBox *m_clearFirst = nullptr;
    QCheckBox *m_onTop = nullptr;
    QCheckBox *m_dual = nullptr;
};
