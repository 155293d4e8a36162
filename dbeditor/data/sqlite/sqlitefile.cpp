// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/sqlite/sqlitefile.h"

#include "data/sqlite/rowidorder.h"
#include "data/sqlite/sqlitefilter.h"
#include "data/sqlite/sqlitetable.h"
#include "data/storagemessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Long enough to ride out a server's short write, short enough that a held lock is reported
// while the user still waits for the click to answer.
constexpr int busyTimeoutMs = 1000;

// Opens a SQLite database file, checks it, and hands out its tables, with each SQLite failure
// turned into a ToolkitError whose kind follows from the result code. Changes can be grouped:
// beginBulk and endBulk nest, and only the outermost pair starts and commits the transaction. A
// failed write inside a group rolls all of it back and sets m_bulkFailed, after which
// checkWritable refuses further writes until the group ends. Each beginBulk that returns needs one
// endBulk or cancelBulk, also after a failure.
QString tr(const char *text)
{
    return QCoreApplication::translate("SqliteFile", text);
}

QByteArray nativeName(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toUtf8(); // SQLite's Windows layer takes UTF-8 names
#else
    return QFile::encodeName(path);
#endif
}

ToolkitError::Kind kindOf(int rc)
{
    // Extended result codes keep the primary code in their low byte, so 2067 (a unique constraint)
    // is reduced to 19, SQLITE_CONSTRAINT, and gives InvalidValue.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ToolkitError::Kind::Locked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return ToolkitError::Kind::Damaged;
    case SQLITE_READONLY:
        return ToolkitError::Kind::ReadOnly;
    case SQLITE_CANTOPEN:
        return ToolkitError::Kind::Missing;
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        return ToolkitError::Kind::InvalidValue;
    default:
        return ToolkitError::Kind::General;
    }
}

/// SQLite's condition in the user's words; SQLite's own text follows it for the record.
QString conditionWords(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return tr("数据库正被其他程序使用（已锁定）");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return tr("数据库文件已损坏");
    case SQLITE_READONLY:
        return tr("数据库文件只读");
    case SQLITE_CANTOPEN:
        return tr("无法打开数据库文件");
    case SQLITE_FULL:
        return tr("磁盘空间不足");
    case SQLITE_IOERR:
        return tr("磁盘读写错误");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return tr("没有访问权限");
    case SQLITE_CONSTRAINT:
        return tr("值不符合数据表的约束");
    case SQLITE_MISMATCH:
        return tr("值的类型不符");
    case SQLITE_TOOBIG:
        return tr("值太长");
    default:
        return {};
    }
}

ToolkitError makeError(int rc, const QString &file, const QString &context, const QString &detail)
{
    const QString path = QDir::toNativeSeparators(file);
    const ToolkitError::Kind kind = kindOf(rc);
    QString headline;
    switch (kind) {
    case ToolkitError::Kind::Locked:
        headline = StorageMessages::lockedDatabase(path);
        break;
    case ToolkitError::Kind::Damaged:
        headline = tr("不是SQLite数据库文件，或文件已损坏：%1").arg(path);
        break;
    case ToolkitError::Kind::ReadOnly:
        headline = tr("数据库文件只能读取，不能修改：%1").arg(path);
        break;
    case ToolkitError::Kind::Missing:
        headline = tr("无法打开数据库文件：%1").arg(path);
        break;
    case ToolkitError::Kind::InvalidValue:
        headline = tr("值不符合数据表的要求");
        break;
    default:
        headline = tr("SQLite数据库操作失败：%1").arg(path);
        break;
    }
    const QString words = conditionWords(rc);
    return ToolkitError(headline + QLatin1Char('\n') + context + QStringLiteral("：")
            + (words.isEmpty() ? detail : QStringLiteral("%1（%2）").arg(words, detail)),
        kind);
}

} // namespace

void SqliteFile::StatementDeleter::operator()(sqlite3_stmt *statement) const
{
    sqlite3_finalize(statement);
}

std::shared_ptr<SqliteFile> SqliteFile::open(const QString &path, bool create)
{
    const QFileInfo info(path);
    if (!create && !info.exists())
        throw ToolkitError(StorageMessages::noDatabaseFile(QDir::toNativeSeparators(path)),
            ToolkitError::Kind::Missing);
    if (info.isDir())
        throw ToolkitError(
            tr("不是SQLite数据库文件，或文件已损坏：%1").arg(QDir::toNativeSeparators(path)),
            ToolkitError::Kind::Damaged);

    sqlite3 *db = nullptr;
    // One thread uses a connection (see the class), so SQLite need not lock it on every call.
    const int flags
        = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(nativeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw makeError(rc, path, StorageMessages::openingDatabase(), detail);
    }
    std::shared_ptr<SqliteFile> file(new SqliteFile(db, path));
    sqlite3_extended_result_codes(db, 1);
    SqliteFilter::registerFunctions(db);
    RowidOrder::registerFunction(db);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // Normal locking releases the file between statements, so the game server can use it too.
    // A write transaction whose cache spills takes the exclusive lock at the spill and keeps
    // readers out until its commit: the group's pages stay in memory instead, and the lock is
    // taken for the commit alone (in every journal mode; the file's own mode is kept). Page
    // checks as pages are loaded turn more damage into SQLite's own errors. Reading the schema
    // is the first touch of the file: it tells a foreign or locked file.
    for (const char *sql : {"PRAGMA locking_mode=NORMAL", "PRAGMA cache_spill=OFF",
             "PRAGMA cell_size_check=ON", "SELECT count(*) FROM sqlite_master"}) {
        const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK)
            throw file->error(code, StorageMessages::openingDatabase());
    }
    file->checkSchema();
    const Statement cache = file->prepare(QStringLiteral("PRAGMA cache_size"));
    if (sqlite3_step(cache.get()) == SQLITE_ROW)
        file->m_cacheSize = sqlite3_column_int64(cache.get(), 0);
    return file;
}

void SqliteFile::checkSchema() const
{
    // The schema table alone: the pages of each table are checked as it is read, so a big file
    // costs nothing for the tables no one reads.
    checkPages(QStringLiteral("sqlite_master"));
}

void SqliteFile::checkPages(const QString &table) const
{
    const Statement check = prepare(QStringLiteral("PRAGMA quick_check(%1)").arg(quoted(table)));
    const int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW)
        throw error(rc, tr("检查数据库"));
    const QString verdict
        = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check.get(), 0)));
    if (verdict != QLatin1String("ok"))
        throw makeError(SQLITE_CORRUPT, m_path, tr("检查数据库"), verdict);
}

void SqliteFile::damaged(const QString &context, const QString &detail) const
{
    throw makeError(SQLITE_CORRUPT, m_path, context, detail);
}

qint64 SqliteFile::dataVersion()
{
    if (!m_dataVersion)
        m_dataVersion = prepare(QStringLiteral("PRAGMA data_version"), true);
    const int rc = sqlite3_step(m_dataVersion.get());
    const qint64 version = rc == SQLITE_ROW ? sqlite3_column_int64(m_dataVersion.get(), 0) : -1;
    sqlite3_reset(m_dataVersion.get());
    if (rc != SQLITE_ROW)
        throw error(rc, tr("读取数据库"));
    return version;
}

SqliteFile::ChangeMark SqliteFile::changeMark(const QString &lowerName)
{
    return {m_bulkDepth > 0 ? m_groupDataVersion : dataVersion(),
        m_unknownWrites + m_tableWrites.value(lowerName)};
}

void SqliteFile::noteWrite(const QString &lowerName)
{
    ++m_tableWrites[lowerName];
}

void SqliteFile::setCacheSize(qint64 pages)
{
    sqlite3_exec(m_db, QByteArray("PRAGMA cache_size=" + QByteArray::number(pages)).constData(),
        nullptr, nullptr, nullptr);
}

SqliteFile::SqliteFile(sqlite3 *db, QString path)
    : m_path(std::move(path))
    , m_db(db)
{
}

SqliteFile::~SqliteFile()
{
    m_dataVersion.reset();
    // close_v2 rolls back an unfinished group and waits for stray statements instead of failing.
    sqlite3_close_v2(m_db);
}

QStringList SqliteFile::tableNames() const
{
    const Statement statement = prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY rowid"));
    QStringList names;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        names.append(QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0))));
    if (rc != SQLITE_DONE)
        throw error(rc, StorageMessages::readingTableList());
    return names;
}

std::unique_ptr<TableStorage> SqliteFile::openTable(const QString &name)
{
    const Statement statement = prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE"));
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(statement.get(), 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE)
        throw ToolkitError(
            tr("数据库 %1 中没有数据表 %2").arg(QDir::toNativeSeparators(m_path), name),
            ToolkitError::Kind::Missing);
    if (rc != SQLITE_ROW)
        throw error(rc, tr("打开数据表 %1").arg(name));
    const QString stored = QString::fromUtf8(
        reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0)));
    return std::make_unique<SqliteTable>(shared_from_this(), stored);
}

void SqliteFile::execute(const QString &statement)
{
    checkWritable();
    ++m_unknownWrites;
    const int rc = sqlite3_exec(m_db, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(error(rc, StorageMessages::runningStatement()));
}

bool SqliteFile::isReadOnly() const
{
    // Opening for reading and writing falls back to read-only when the system refuses write
    // access, so a successful open does not prove that the file can be changed. The comparison
    // with 1 matters because SQLite answers -1 for an unknown database name.
    return sqlite3_db_readonly(m_db, "main") == 1;
}

void SqliteFile::beginBulk()
{
    if (m_bulkDepth == 0) {
        // IMMEDIATE takes the write lock now, so a held lock is reported before any change.
        const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw error(rc, tr("开始事务"));
        // Nobody else can commit until this transaction ends: the version holds for the group.
        qint64 filePages = 0;
        try {
            m_groupDataVersion = dataVersion();
            const Statement count = prepare(QStringLiteral("PRAGMA page_count"));
            if (sqlite3_step(count.get()) == SQLITE_ROW)
                filePages = sqlite3_column_int64(count.get(), 0);
        } catch (const ToolkitError &) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        // The group's changed pages stay in memory (no spill); room for the whole file besides
        // keeps the clean pages that every row's seek walks through from being dropped for them.
        // Pages are taken only as they are used, and given back when the group ends.
        if (filePages > 0)
            setCacheSize(std::max<qint64>(m_cacheSize < 0 ? 0 : m_cacheSize, 2 * filePages + 1024));
        m_bulkFailed = false;
        m_groupOutcome = TableStorage::GroupOutcome::Kept;
    }
    ++m_bulkDepth;
}

void SqliteFile::rollBack()
{
    // Tables may no longer hold what their objects last wrote.
    ++m_unknownWrites;
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // A rollback that did not end the transaction leaves the group's writes in doubt.
    m_groupOutcome = sqlite3_get_autocommit(m_db) ? TableStorage::GroupOutcome::Dropped
                                                  : TableStorage::GroupOutcome::Unknown;
}

void SqliteFile::endBulk()
{
    if (m_bulkDepth == 0 || --m_bulkDepth > 0)
        return;
    const auto restore = qScopeGuard([this] { setCacheSize(m_cacheSize); });
    if (m_bulkFailed) {
        // Already rolled back and reported by the write that failed.
        m_bulkFailed = false;
        return;
    }
    if (sqlite3_get_autocommit(m_db)) {
        // SQLite itself rolled the group back (after a failed read inside it, say).
        ++m_unknownWrites;
        m_groupOutcome = TableStorage::GroupOutcome::Dropped;
        throw ToolkitError(tr("本组修改已被SQLite撤销，没有写入：%1").arg(m_path));
    }
    const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const ToolkitError failure = error(rc, StorageMessages::committing());
        rollBack();
        throw failure;
    }
}

void SqliteFile::cancelBulk()
{
    if (m_bulkDepth == 0)
        return;
    rollBack();
    m_bulkFailed = --m_bulkDepth > 0;
    if (m_bulkDepth == 0)
        setCacheSize(m_cacheSize);
}

void SqliteFile::checkWritable() const
{
    if (m_bulkFailed)
        throw ToolkitError(StorageMessages::groupUndone(QDir::toNativeSeparators(m_path)));
}

// Must be called right after the failing call, because the detail text is whatever the connection
// reported last.
ToolkitError SqliteFile::error(int rc, const QString &context) const
{
    return makeError(rc, m_path, context, QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void SqliteFile::fail(const ToolkitError &failure)
{
    if (m_bulkDepth > 0) {
        rollBack();
        m_bulkFailed = true;
    }
    throw failure;
}

SqliteFile::Statement SqliteFile::prepare(const QString &sql, bool persistent) const
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()),
        persistent ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr);
    Statement owned(statement);
    if (rc != SQLITE_OK)
        throw error(rc, StorageMessages::preparingStatement());
    return owned;
}

QString SqliteFile::quoted(const QString &name)
{
    QString text = name;
    // Doubling the inner quotes keeps the name a single SQL identifier: a"b becomes "a""b".
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

std::shared_ptr<DatabaseFile> openSqliteFile(const QString &path, bool create)
{
    return SqliteFile::open(path, create);
}
