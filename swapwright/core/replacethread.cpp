// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/replacethread.h"

#include "core/fileactions.h"
#include "core/filetext.h"
#include "core/filewalk.h"
#include "core/mbcstext.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

// Line ends are the only bytes normalising changes; a find text without CR or LF matches the raw
// bytes exactly where it matches the normalised text (a position after CR or LF always starts a
// character), so files without the text are never copied.
bool hasLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n');
}

} // namespace

ReplaceThread::ReplaceThread(Parameters parameters, QObject *parent)
    : WorkerThread(parent)
    , m_parameters(std::move(parameters))
{
}

void ReplaceThread::work()
{
    const FileWalk walk({maskExtension(m_parameters.mask), true}, m_parameters.includeSubfolders);
    walk.run(
        m_parameters.folder,
        [this](const QString &folder) { send(RunReport::currentFolder(folder)); },
        [this](const QString &folder, const QString &fileName) { replaceStep(folder, fileName); });
}

void ReplaceThread::replaceStep(const QString &folder, const QString &fileName)
{
    send(RunReport::currentFolder(folder));
    const QString path = folder + fileName;

    std::optional<QByteArray> raw;
    try {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            raw = file.readAll();
            if (file.error() != QFileDevice::NoError)
                raw.reset();
        }
    } catch (const std::exception &) {
        raw.reset(); // too big to hold: unreadable, like a locked file
    }

    bool found = false;
    if (raw) {
        const QByteArray searched
            = hasLineBreak(m_parameters.findText) ? FileText::normalize(*raw) : *raw;
        found = (m_parameters.caseSensitive ? MbcsPos(searched, m_parameters.findText)
                                            : MbcsPosNoCase(searched, m_parameters.findText))
            > 0;
    }
    std::optional<QString> failure;
    if (found)
        failure = rewrite(path, *raw);

    send(RunReport::step());
    if (found) {
        if (failure)
            addRow(folder, fileName, ResultRow::failed(), *failure);
        else
            addRow(folder, fileName, ResultRow::done());
    }
}

std::optional<QString> ReplaceThread::rewrite(const QString &path, const QByteArray &raw) const
{
    try {
        QString error;
        if (m_parameters.backup) {
            // An existing backup keeps the state before the first replacement. A backup that
            // cannot be made stops this file's rewrite: without it the change could not be undone.
            const QString backup = FileActions::backupName(path);
            if (!QFileInfo::exists(backup) && !FileActions::makeBackup(path, backup, &error))
                return error;
        }
        const QByteArray replaced = MbcsReplace(FileText::normalize(raw), m_parameters.findText,
            m_parameters.replacement, m_parameters.caseSensitive);
        FileActions::makeArchiveOnly(path);
        if (!FileActions::writeAtomically(path, replaced, &error))
            return error;
        return std::nullopt;
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
}
