// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/databasegenerator.h"

#include "common/toolkiterror.h"
#include "data/access/accessfilecreator.h"
#include "data/paradox/paradoxtable.h"
#include "data/serverpaths.h"
#include "exchange/rowcopier.h"
#include "exchange/tablereplacer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Creates a chosen set of tables in the engine's folder and can fill them with the rows of an
// existing database. run() checks the options, brings the table list into a fixed order and hands
// over to one routine per storage form. When importing, the SQLite and Access routines read all
// source rows before they create anything, while the Paradox routine converts table by table and
// may swap each filled file for the live one. Options and result are members shared by these
// steps.
QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseGenerator", text);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString engineFolderName(Engine engine)
{
    return engine == Engine::Gee ? QStringLiteral("Gee") : QStringLiteral("Gom");
}

/// `folder` + "/" + `name`, found without regard to case where it exists.
QString inFolder(const QString &folder, const QString &name)
{
    return ServerPaths::findExisting(folder + u'/' + name);
}

void makeFolder(const QString &folder)
{
    // mkpath also succeeds when the folder is already there, so a repeated run passes.
    if (!QDir().mkpath(folder))
        throw ToolkitError(tr("不能建立文件夹 %1").arg(native(folder)));
}

QStringList fieldNames(const QList<Field> &fields)
{
    QStringList names;
    for (const Field &field : fields)
        names.append(field.name);
    return names;
}

QString missingServerText()
{
    return tr("版本目录不存在，无法生成");
}

/// A refusal: nothing was created.
Outcome<> refused(ToolkitError::Kind kind, const QString &message)
{
    return Outcome<>::failed(kind, message);
}

/// The prefix of the backup folder made before a live table is replaced.
const QString backupPrefix = QStringLiteral("生成前_");

} // namespace

DatabaseGenerator::DatabaseGenerator(GenerationOptions options)
    : m_options(std::move(options))
{
}

QString DatabaseGenerator::targetFolder(const QString &serverDirectory, Engine engine)
{
    QString server = ServerPaths::normalized(serverDirectory);
    while (server.size() > 1 && server.endsWith(u'/'))
        server.chop(1);
    return ServerPaths::findExisting(server + u'/' + engineFolderName(engine));
}

bool DatabaseGenerator::isMissingServer(const OutcomeFailure &failure)
{
    return failure.kind == ToolkitError::Kind::Missing && failure.message == missingServerText();
}

Outcome<GeneratedDatabase> DatabaseGenerator::run()
{
    m_done = {};
    const auto stop = [](ToolkitError::Kind kind, const QString &message) {
        return Outcome<GeneratedDatabase>::failed(kind, message);
    };
    const auto finish = [this](const QString &notice) {
        m_done.notice = notice;
        return Outcome<GeneratedDatabase>::success(m_done);
    };

    // The tables in the fixed order items, monsters, skills.
    QStringList tables;
    for (const QString &name : m_options.tables) {
        if (!TableLayouts::tableNames().contains(name, Qt::CaseInsensitive))
            return stop(ToolkitError::Kind::InvalidValue, tr("未知的数据表 %1").arg(name));
    }
    for (const QString &name : TableLayouts::tableNames()) {
        if (m_options.tables.contains(name, Qt::CaseInsensitive))
            tables.append(name);
    }
    if (tables.isEmpty())
        return stop(ToolkitError::Kind::InvalidValue, tr("没有选择要生成的数据表"));
    m_options.tables = tables;

    const Engine engine = m_options.engine;
    const StorageForm form = m_options.form;
    if ((engine == Engine::Gee && form == StorageForm::Access)
        || (engine == Engine::Gom && form == StorageForm::Sqlite))
        return stop(ToolkitError::Kind::Unsupported, tr("该引擎不支持此类数据库"));
    if (m_options.serverDirectory.trimmed().isEmpty()
        || !QFileInfo(ServerPaths::normalized(m_options.serverDirectory)).isDir())
        return stop(ToolkitError::Kind::Missing, missingServerText());

    const QString folder = targetFolder(m_options.serverDirectory, engine);
    // A failed run takes back the engine folder it made, when nothing it made stays in it.
    const bool folderExisted = QFileInfo::exists(folder);
    const auto failed = [&](ToolkitError::Kind kind, const QString &message) {
        if (!folderExisted && QFileInfo(folder).isDir() && QDir(folder).isEmpty())
            QDir().rmdir(folder);
        return stop(kind, message);
    };
    try {
        Outcome<> refusal = Outcome<>::success();
        switch (form) {
        case StorageForm::Paradox:
            refusal = checkConversion();
            if (refusal.ok())
                generateParadox(folder);
            break;
        case StorageForm::Sqlite:
            refusal = generateSqlite(folder);
            break;
        case StorageForm::Access:
            refusal = generateAccess(folder);
            break;
        }
        if (!refusal.ok())
            return stop(refusal.kind(), refusal.message());
    } catch (const ToolkitError &error) {
        return failed(error.kind(), error.message());
    } catch (const std::exception &error) {
        return failed(ToolkitError::Kind::General, QString::fromUtf8(error.what()));
    }

    if (form == StorageForm::Paradox) {
        return finish(engine == Engine::Gee
                ? tr("Gee引擎数据库生成完毕！,保存目录为程序Gee目录下")
                : tr("Gom引擎数据库生成完毕！,保存目录为程序Gom目录下"));
    }
    return finish(form == StorageForm::Sqlite
            ? tr("Gee引擎SQLite数据库生成完毕！,保存目录为版本根目录下Gee目录")
            : tr("Gom引擎Access数据库生成完毕！,保存目录为版本根目录下Gom目录"));
}

QString DatabaseGenerator::livePath(const QString &table) const
{
    return StorageForms::paradoxTablePath(m_options.source.databaseDirectory, table);
}

Outcome<> DatabaseGenerator::checkConversion() const
{
    if (!m_options.importExisting)
        return Outcome<>::success();
    // Only the open Paradox tables are converted; another form's rows would be put in place
    // of tables the editor is not even showing.
    if (m_options.source.form != StorageForm::Paradox)
        return refused(ToolkitError::Kind::Unsupported,
            tr("当前打开的不是Paradox（BDE）数据表，不能转换。请先切换至Paradox数据库，"
               "或不勾选“生成后导入现有数据”。未生成任何数据表"));
    for (const QString &table : m_options.tables) {
        const QString live = livePath(table);
        if (!QFileInfo(live).isFile())
            return refused(ToolkitError::Kind::Missing,
                tr("找不到要转换的数据表文件 %1，未生成任何数据表").arg(native(live)));
        if (!m_options.backupFirst)
            continue;
        const QStringList companions = TableReplacer::companionFiles(live);
        if (!companions.isEmpty())
            return refused(ToolkitError::Kind::Unsupported,
                tr("数据表 %1 带有索引或备注文件（%2），只替换 .DB 文件会损坏它。"
                   "未生成任何数据表")
                    .arg(native(live), companions.join(QStringLiteral("、"))));
    }
    if (m_options.backupFirst && !m_options.backup)
        return refused(ToolkitError::Kind::General,
            tr("没有可用的备份功能，不能替换正在使用的数据表。未生成任何数据表"));
    return Outcome<>::success();
}

void DatabaseGenerator::generateParadox(const QString &folder)
{
    makeFolder(folder);
    for (const QString &table : std::as_const(m_options.tables)) {
        const QString path = inFolder(folder, table + QLatin1String(".DB"));
        TableLayouts::createParadoxTable(m_options.engine, table, path);
        m_done.created.append(path);
        report(GenerationProgress::Step::TableCreated, table, path);
        if (m_options.importExisting)
            convertParadox(table, path);
    }
}

void DatabaseGenerator::convertParadox(const QString &table, const QString &newPath)
{
    const bool replace = m_options.backupFirst;
    const QString live = livePath(table);
    if (replace) {
        const Outcome<> backup = m_options.backup(backupPrefix);
        if (!backup.ok())
            throw ToolkitError(
                tr("备份失败，数据表 %1 未被替换：%2").arg(table, backup.message()), backup.kind());
        report(GenerationProgress::Step::BackupMade, table, live);
    }
    // Every row of the file, read apart from the editor's dataset, whose view may be filtered.
    const QByteArray liveDigest = replace ? TableReplacer::digest(live) : QByteArray();
    SourceTable source;
    {
        auto storage = Paradox::openTable(live);
        source.fields = storage->fields();
        source.rows = storage->readAll();
    }
    auto target = Paradox::openTable(newPath);
    const QList<Field> fields = target->fields();
    // One rewrite of the new file at the end; a failure before it leaves the table empty.
    target->beginBulk();
    copyRows(table, source, *target);
    target->endBulk();
    target.reset();
    report(GenerationProgress::Step::TableFilled, table, newPath, source.rows.size(),
        source.rows.size(), int(fields.size()));
    if (!replace)
        return;

    TableReplacer::Request request;
    request.table = table;
    request.livePath = live;
    request.newPath = newPath;
    request.rows = source.rows.size();
    request.fields = fieldNames(fields);
    request.liveDigest = liveDigest;
    if (m_options.releaseTable)
        request.release = [this, table] { m_options.releaseTable(table); };
    if (m_options.reopenTable)
        request.reopen = [this, table] { m_options.reopenTable(table); };
    request.progress = m_options.progress;
    TableReplacer::replace(request);
    m_done.replaced.append(live);
}

void DatabaseGenerator::copyRows(
    const QString &table, const SourceTable &source, TableStorage &target)
{
    const RowCopier copier(table, source.fields, target.fields());
    const int fields = int(target.fields().size());
    const qsizetype rows = source.rows.size();
    for (qsizetype i = 0; i < rows; ++i) {
        // Rows count from 1 for the converter and messages but from 0 in the table: the third row
        // is converted as 3 and inserted at 2.
        Row row = copier.convert(source.rows.at(i), i + 1);
        try {
            // The target starts empty, so position i is always its end and the source order is
            // kept.
            target.insertRow(i, row);
        } catch (const ToolkitError &error) {
            // The storage's message is passed through the copier together with the row number, so
            // that the error can point at the source row.
            throw copier.rowError(i + 1, error.message());
        }
        report(GenerationProgress::Step::RowCopied, table, QString(), i + 1, rows, fields);
    }
}

std::map<QString, DatabaseGenerator::SourceTable> DatabaseGenerator::readSources() const
{
    const ConversionSource &source = m_options.source;
    if (!source.form)
        throw ToolkitError(tr("没有打开的数据表，无法导入现有数据"), ToolkitError::Kind::Missing);
    // open() may fall back to another form when the files of the stated one are gone, so the rows
    // can come from a form other than `source.form`.
    const StorageForms::OpenedDatabase database = StorageForms::open(
        *source.form, source.databaseDirectory, source.accessFileName, source.sqliteFileName);
    std::map<QString, SourceTable> tables;
    for (const QString &table : m_options.tables) {
        auto storage = StorageForms::openTable(database, table);
        // Fields and rows are copied out whole, so the storage can go at the end of each pass. The
        // keys are the normalized names, which the generating routines look up with at().
        tables[table] = SourceTable {storage->fields(), storage->readAll()};
    }
    return tables;
}

Outcome<> DatabaseGenerator::generateSqlite(const QString &folder)
{
    const QString path = inFolder(folder, QStringLiteral("GEEM2.DB"));
    const bool existed = QFileInfo::exists(path);
    if (existed) {
        // A set is made whole or not at all: a table that is there already stops it first.
        const QStringList present = openSqliteFile(path)->tableNames();
        QStringList clashes;
        for (const QString &table : std::as_const(m_options.tables)) {
            if (present.contains(table, Qt::CaseInsensitive))
                clashes.append(table);
        }
        if (!clashes.isEmpty())
            return refused(ToolkitError::Kind::General,
                tr("数据库 %1 中已有数据表 %2，未生成任何数据表")
                    .arg(native(path), clashes.join(QStringLiteral("、"))));
    }
    std::map<QString, SourceTable> sources;
    if (m_options.importExisting)
        sources = readSources();

    makeFolder(folder);
    auto file = openSqliteFile(path, true);
    try {
        // One transaction: the tables and their rows appear together or not at all.
        file->execute(QStringLiteral("BEGIN IMMEDIATE"));
        for (const QString &table : std::as_const(m_options.tables)) {
            TableLayouts::createSqlTable(m_options.engine, table, *file);
            report(GenerationProgress::Step::TableCreated, table, path);
            if (m_options.importExisting) {
                auto target = file->openTable(table);
                const SourceTable &rows = sources.at(table);
                copyRows(table, rows, *target);
                report(GenerationProgress::Step::TableFilled, table, path, rows.rows.size(),
                    rows.rows.size(), int(target->fields().size()));
            }
        }
        file->execute(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            file->execute(QStringLiteral("ROLLBACK"));
        } catch (const ToolkitError &) {
            // SQLite already rolled back; closing the file finishes it either way.
        }
        file.reset();
        if (!existed)
            QFile::remove(path);
        throw;
    }
    m_done.created.append(path);
    return Outcome<>::success();
}

Outcome<> DatabaseGenerator::generateAccess(const QString &folder)
{
    const QString path = inFolder(folder, QStringLiteral("HeroDB.MDB"));
    if (QFileInfo::exists(path))
        return refused(
            ToolkitError::Kind::General, tr("文件 %1 已存在，未生成任何数据表").arg(native(path)));
    AccessFileFactory factory = m_options.createAccessFile;
    if (!factory) {
        if (!AccessFileCreator::isAvailable()) {
            try {
                AccessFileCreator::create(path); // tells why, creating nothing
            } catch (const ToolkitError &error) {
                return Outcome<>::failed(OutcomeFailure::of(error));
            }
        }
        factory = [](const QString &file) {
            AccessFileCreator::create(file);
            return openAccessFile(file);
        };
    }
    std::map<QString, SourceTable> sources;
    if (m_options.importExisting)
        sources = readSources();

    makeFolder(folder);
    std::shared_ptr<DatabaseFile> file;
    try {
        file = factory(path);
        for (const QString &table : std::as_const(m_options.tables)) {
            TableLayouts::createSqlTable(m_options.engine, table, *file);
            report(GenerationProgress::Step::TableCreated, table, path);
            if (m_options.importExisting) {
                auto target = file->openTable(table);
                const SourceTable &rows = sources.at(table);
                target->beginBulk();
                copyRows(table, rows, *target);
                target->endBulk();
                report(GenerationProgress::Step::TableFilled, table, path, rows.rows.size(),
                    rows.rows.size(), int(target->fields().size()));
            }
        }
    } catch (...) {
        // The file did not exist before this run: a half-made one goes again.
        file.reset();
        QFile::remove(path);
        throw;
    }
    m_done.created.append(path);
    return Outcome<>::success();
}

void DatabaseGenerator::report(GenerationProgress::Step step, const QString &table,
    const QString &path, qsizetype row, qsizetype rows, int fields) const
{
    if (!m_options.progress)
        return;
    GenerationProgress progress;
    progress.step = step;
    progress.table = table;
    progress.path = path;
    progress.row = row;
    progress.rows = rows;
    progress.fields = fields;
    // The callback runs in the middle of the work: an exception from it while SQLite rows are
    // copied rolls back the whole set.
    m_options.progress(progress);
}
