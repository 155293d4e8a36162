// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/tablereplacer.h"
#include "common/systemerror.h"

#include "common/outcome.h"
#include "common/runmark.h"
#include "common/toolkiterror.h"
#include "common/wholefilewriter.h"
#include "data/paradox/paradoxtable.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <string>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#endif

namespace TableReplacer {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TableReplacer", text);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

/// Writes `bytes` as the whole file at `path`, on the disk before it gets that name, so a rename
/// that follows can never put a file in place whose blocks are still in the cache.
void writeDurably(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!WholeFileWriter::write(path, bytes, &error))
        throw ToolkitError(
            tr("不能写入文件 %1：%2").arg(native(path), error), ToolkitError::Kind::Locked);
}

/// "<table file>.<run mark>.converting", or "<table file>.converting" from an earlier version.
const QRegularExpression &pendingName()
{
    static const QRegularExpression name(
        QStringLiteral("^.+?\\.(?:%1\\.)?converting$").arg(RunMark::pattern()),
        QRegularExpression::CaseInsensitiveOption);
    return name;
}

/// Removes the new tables that conversions killed half way left beside the live tables in
/// `folder`; a running conversion's copy stays.
void removeLeftovers(const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("*.converting")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = pendingName().match(entry.fileName());
        if (match.hasMatch() && RunMark::isOver(match.capturedView(1), entry.lastModified()))
            QFile::remove(entry.filePath());
    }
}

/// Renames `from` over `to` in one step of the file system: whoever looks at `to` finds either
/// file whole, never none and never a mix.
void renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (!MoveFileExW(
            source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw ToolkitError(tr("不能用新表替换 %1（错误 %2）").arg(native(to)).arg(GetLastError()),
            ToolkitError::Kind::Locked);
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw ToolkitError(tr("不能用新表替换 %1：%2").arg(native(to), qt_error_string(errno)),
            ToolkitError::Kind::Locked);
    // The rename itself reaches the disk with the folder's entry.
    const int folder = ::open(
        QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#endif
}

/// Lets the editor reopen the table; gives why it could not, or nothing when it did.
std::optional<OutcomeFailure> reopened(const Request &request)
{
    try {
        if (request.reopen)
            request.reopen();
    } catch (const ToolkitError &error) {
        return OutcomeFailure::of(error);
    } catch (const std::exception &error) {
        return OutcomeFailure {ToolkitError::Kind::General, QString::fromUtf8(error.what())};
    }
    return std::nullopt;
}

void report(const Request &request, GenerationProgress::Step step, const QString &path)
{
    if (!request.progress)
        return;
    GenerationProgress progress;
    progress.step = step;
    progress.table = request.table;
    progress.path = path;
    progress.rows = request.rows;
    progress.fields = int(request.fields.size());
    request.progress(progress);
}

} // namespace

QStringList companionFiles(const QString &path)
{
    static const QRegularExpression suffixes(
        QStringLiteral("^(PX|MB|[XY][0-9A-F]{2})$"), QRegularExpression::CaseInsensitiveOption);
    const QFileInfo table(path);
    const QString base = table.completeBaseName();
    QStringList found;
    const QDir folder = table.dir();
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (entry.completeBaseName().compare(base, Qt::CaseInsensitive) == 0
            && suffixes.match(entry.suffix()).hasMatch())
            found.append(entry.fileName());
    }
    return found;
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolkitError(
            tr("不能读取文件 %1：%2").arg(native(path), SystemError::explained(file.errorString())),
            ToolkitError::Kind::Locked);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        throw ToolkitError(tr("不能读取文件 %1：%2")
                               .arg(native(path), SystemError::explained(file.errorString())));
    return hash.result();
}

QString pendingPath(const QString &livePath)
{
    return livePath + u'.' + RunMark::current() + QLatin1String(".converting");
}

void replace(const Request &request)
{
    const QString pending = pendingPath(request.livePath);
    removeLeftovers(QFileInfo(request.livePath).absolutePath());
    const auto discard = [&pending] { QFile::remove(pending); };

    QFile source(request.newPath);
    if (!source.open(QIODevice::ReadOnly))
        throw ToolkitError(
            tr("不能读取文件 %1：%2")
                .arg(native(request.newPath), SystemError::explained(source.errorString())),
            ToolkitError::Kind::Locked);
    const QByteArray bytes = source.readAll();
    source.close();
    try {
        writeDurably(pending, bytes);
    } catch (...) {
        discard();
        throw;
    }
    report(request, GenerationProgress::Step::CopyWritten, pending);

    try {
        auto copy = Paradox::openTable(pending);
        QStringList names;
        for (const Field &field : copy->fields())
            names.append(field.name);
        const qsizetype rows = copy->readAll().size();
        if (names != request.fields || rows != request.rows)
            throw ToolkitError(tr("新数据表 %1 检查未通过（应有 %2 行，读出 %3 行），未替换 %4")
                                   .arg(request.table)
                                   .arg(request.rows)
                                   .arg(rows)
                                   .arg(native(request.livePath)),
                ToolkitError::Kind::Damaged);
        if (digest(request.livePath) != request.liveDigest)
            throw ToolkitError(
                tr("数据表 %1 在转换期间被其他程序修改，未替换").arg(native(request.livePath)),
                ToolkitError::Kind::Locked);
    } catch (...) {
        discard();
        throw;
    }
    report(request, GenerationProgress::Step::CopyChecked, pending);

    if (request.release)
        request.release();
    report(request, GenerationProgress::Step::LiveReleased, request.livePath);
    try {
        renameOver(pending, request.livePath);
    } catch (const ToolkitError &error) {
        discard();
        // The old table is still in place; the rename's error is the one to report, with the
        // reopen that failed after it, as the editor then shows no table.
        if (const auto failure = reopened(request))
            throw ToolkitError(error.message() + QStringLiteral("\r\n")
                    + tr("原来的数据表 %1 也未能重新打开：%2")
                          .arg(native(request.livePath), failure->message),
                error.kind());
        throw;
    }
    report(request, GenerationProgress::Step::LiveReplaced, request.livePath);
    if (const auto failure = reopened(request))
        throw ToolkitError(tr("数据表 %1 已换成新的，但未能重新打开：%2")
                               .arg(native(request.livePath), failure->message),
            failure->kind);
    report(request, GenerationProgress::Step::LiveReopened, request.livePath);
}

} // namespace TableReplacer
