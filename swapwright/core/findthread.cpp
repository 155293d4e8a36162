// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/findthread.h"

#include "core/filetext.h"
#include "core/filewalk.h"
#include "core/mbcstext.h"

#include <QFile>

#include <exception>

FindThread::FindThread(Parameters parameters, QObject *parent)
    : WorkerThread(parent)
    , m_parameters(std::move(parameters))
{
}

void FindThread::work()
{
    const FileWalk walk({maskExtension(m_parameters.mask), false}, m_parameters.includeSubfolders);
    walk.run(
        m_parameters.folder,
        [this](const QString &folder) { send(RunReport::currentFolder(folder)); },
        [this](const QString &folder, const QString &fileName) { findStep(folder, fileName); });
}

void FindThread::findStep(const QString &folder, const QString &fileName)
{
    send(RunReport::currentFolder(folder));
    const QString path = folder + fileName;
    const QByteArray &pattern = m_parameters.findText;

    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (pattern.isEmpty()) {
        // Listing only: opening tells whether the file can be read; its bytes are not needed.
        send(RunReport::step());
        if (opened)
            addRow(folder, fileName, ResultRow::done());
        else
            addRow(folder, fileName, ResultRow::failed(), file.errorString());
        return;
    }

    bool found = false;
    if (opened) {
        try {
            QByteArray text = file.readAll();
            if (file.error() == QFileDevice::NoError) {
                // Without CR or LF in the pattern the raw bytes match where the normalised text
                // does (see ReplaceThread), so most files are searched in place.
                if (pattern.contains('\r') || pattern.contains('\n'))
                    text = FileText::normalize(text);
                found = (m_parameters.caseSensitive ? MbcsPos(text, pattern)
                                                    : MbcsPosNoCase(text, pattern))
                    > 0;
            }
        } catch (const std::exception &) {
            found = false; // too big to hold: skipped like an unreadable file
        }
    }
    send(RunReport::step());
    if (found)
        addRow(folder, fileName, ResultRow::done());
}
