// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/viewerrules.h"

#include <QWidget>

class FindReplaceDialog;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

/// The file viewer and editor (`TfrmViewFile`): a small plain-text editor for GBK files with
/// CR LF line ends, opened from the result list or on its own. A text that would not save
/// exactly (bytes that were not GBK, characters without a GBK form, which would become "?") is
/// saved only when the user confirms.
class ViewFileForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewFileForm)
public:
    explicit ViewFileForm(QWidget *parent = nullptr);
    ~ViewFileForm() override;

    /// Shows `path` from the result list: loads it without asking (when it exists) and brings the
    /// window up. False when the file is missing or unreadable.
    bool viewFile(const QString &path);
    /// The same for a path as the system names it (a name that is not UTF-8 included).
    bool viewFile(const NativePath &path);

    /// "新建"
    void newFile();
    /// "打开"
    void openFile();
    /// "保存"; false when nothing was written.
    bool save();
    /// "另存为"; false when nothing was written.
    bool saveAs();
    /// "字体"
    void chooseFont();
    /// "背景色"
    void chooseColour();
    /// "查找": shows the find dialog.
    void showFindDialog();
    /// "替换": shows the replace dialog.
    void showReplaceDialog();

    /// Finds the next match after the selection; a box when there is none.
    bool findNext(const ViewerRules::Match &match);
    /// Replaces the selection when it is the text to find; does not move on.
    void replaceSelection(const ViewerRules::Match &match, const QString &replacement);
    /// Replaces every match from the start of the text, as one edit.
    void replaceAll(const ViewerRules::Match &match, const QString &replacement);

    /// The remembered file, or empty text.
    const QString &fileName() const { return m_fileName; }
    /// Whether the text changed since it was loaded, saved or emptied.
    bool isModified() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void askToSaveChanges();
    bool load(const NativePath &path);
    bool writeTo(const NativePath &path);
    void setUnmodified();
    void updateLineCount();
    void updateCaret();
    void scrollOneLine();

    QPlainTextEdit *m_editor = nullptr;
    QPushButton *m_save = nullptr;
    QCheckBox *m_autoScroll = nullptr;
    QTimer *m_scrollTimer = nullptr;
    QLabel *m_lines = nullptr;
    QLabel *m_line = nullptr;
    QLabel *m_column = nullptr;
    QLabel *m_path = nullptr;
    FindReplaceDialog *m_findDialog = nullptr;
    FindReplaceDialog *m_replaceDialog = nullptr;
    QString m_fileName;
    NativePath m_file; // m_fileName as the system names it
    bool m_loadedExactly = true; // the loaded bytes decode to text that saves back to them
};
