// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/tablereplacer.h"

#include "data/paradox/paradoxtable.h"
#include "failureof.h"
#include "filebytes.h"
#include "runmarks.h"
#include "writefailure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes a file of one byte. It is closed when the QFile goes out of scope, so callers can list,
// rename or delete it at once. A failed QVERIFY here leaves only this helper, not the test calling
// it.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

/// A table of `fields` named by the list, holding `rows` rows numbered from 1.
void makeTable(const QString &path, const QStringList &fields, int rows)
{
    QList<Field> layout;
    for (const QString &name : fields)
        layout.append(Field {name, FieldType::Long, 0, true});
    // The table is called StdItems whatever the file is called, so a table made as new.DB can take
    // the place of StdItems.DB.
    Paradox::createTable(path, QStringLiteral("StdItems"), layout);
    auto table = Paradox::openTable(path);
    // The inserts run as one bulk, which endBulk() has to close before the file is compared or
    // copied.
    table->beginBulk();
    for (int i = 0; i < rows; ++i) {
        // Every field of a row holds the row's number: the row at index 0 holds 1 throughout, the
        // one at index 2 holds 3.
        Row row {QList<QVariant>(layout.size(), QVariant(qint64(i + 1))), 0};
        table->insertRow(i, row);
    }
    table->endBulk();
}

} // namespace

// Follows a live table being exchanged for a new one: a copy of the new file is written next to
// the live one and checked, the live table is released, the copy takes its name and the table is
// reopened. The other tests break one step each and look at what is left on disk.
class TestTableReplacer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void companions_data();
    void companions();
    void replaces();
    void failedReopenIsTold_data();
    void failedReopenIsTold();
    void refuses_data();
    void refuses();
    void failedCopyKeepsTheLiveTable_data();
    void failedCopyKeepsTheLiveTable();
    void copiesOfKilledRunsGo();
};

void TestTableReplacer::companions_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << QStringList {} << QStringList {};
    QTest::newRow("primary index") << QStringList {"StdItems.PX"} << QStringList {"StdItems.PX"};
    // Companions are matched without regard to case but returned in the spelling found on disk.
    QTest::newRow("memo, other case") << QStringList {"stditems.mb"} << QStringList {"stditems.mb"};
    // Secondary indexes end in X or Y and two hexadecimal digits, such as 02 or 0A. The XYZ in the
    // last row does not count, as YZ is no such number.
    QTest::newRow("secondary indexes") << QStringList {"StdItems.X02", "StdItems.Y0A"}
                                       << QStringList {"StdItems.X02", "StdItems.Y0A"};
    // Other endings, files of another table and pending copies, with or without a run mark, are
    // left out.
    QTest::newRow("not companions") << QStringList {"StdItems.VAL", "Monster.PX",
        "StdItems.DB.converting", "StdItems.DB." + RunMark::current() + ".converting",
        "StdItems.XYZ"} << QStringList {};
}

void TestTableReplacer::companions()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("StdItems.DB")));
    for (const QString &file : files)
        touch(dir.filePath(file));
    // The table itself exists too and must not be listed. The order counts, since whole lists are
    // compared.
    QCOMPARE(TableReplacer::companionFiles(dir.filePath(QStringLiteral("StdItems.DB"))), expected);
}

void TestTableReplacer::replaces()
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("StdItems.DB"));
    const QString fresh = dir.filePath(QStringLiteral("new.DB"));
    makeTable(live, {QStringLiteral("Idx")}, 2);
    makeTable(fresh, {QStringLiteral("Idx"), QStringLiteral("Job")}, 3);
    // Kept in memory, as the live file will have other content by the time the callbacks and
    // checks look at it.
    const QByteArray old = bytesOf(live);
    // A run that stopped half way left its copy behind.
    touch(TableReplacer::pendingPath(live));

    QStringList seen;
    TableReplacer::Request request;
    request.table = QStringLiteral("StdItems");
    request.livePath = live;
    request.newPath = fresh;
    request.rows = 3;
    request.fields = {QStringLiteral("Idx"), QStringLiteral("Job")};
    // Taken before the replacement starts; replace() uses it to notice that the live table changed
    // in between.
    request.liveDigest = TableReplacer::digest(live);
    // Called while the live file still has its old content, so whoever holds it open can close it
    // before the rename.
    request.release = [&] {
        seen << QStringLiteral("release");
        QCOMPARE(bytesOf(live), old);
    };
    // Called once the new content is under the live name, so the caller reopens the new table and
    // not the old one.
    request.reopen = [&] {
        seen << QStringLiteral("reopen");
        QCOMPARE(bytesOf(live), bytesOf(fresh));
    };
    // Steps go into the same list as the callbacks, so the order between the two is checked as
    // well.
    request.progress
        = [&](const GenerationProgress &progress) { seen << QString::number(int(progress.step)); };
    TableReplacer::replace(request);

    using Step = GenerationProgress::Step;
    // The copy is written and checked before the release, so the live table is closed only for the
    // exchange itself. Each step is reported after it is done: LiveReleased follows the release
    // callback, LiveReopened follows reopen.
    QCOMPARE(seen,
        (QStringList {QString::number(int(Step::CopyWritten)),
            QString::number(int(Step::CopyChecked)), QStringLiteral("release"),
            QString::number(int(Step::LiveReleased)), QString::number(int(Step::LiveReplaced)),
            QStringLiteral("reopen"), QString::number(int(Step::LiveReopened))}));
    QCOMPARE(bytesOf(live), bytesOf(fresh));
    // The new table is copied, not moved, so the caller still has it. The pending path is free
    // again, although a leftover lay there at the start.
    QVERIFY(QFile::exists(fresh));
    QVERIFY(!QFile::exists(TableReplacer::pendingPath(live)));
}

void TestTableReplacer::failedReopenIsTold_data()
{
    QTest::addColumn<bool>("renameFails");
    QTest::addColumn<QStringList>("mentions");
    QTest::addColumn<QString>("kind");
    QTest::newRow("after the replacement")
        << false << QStringList {"已换成新的", "未能重新打开", "StdItems.DB", "磁盘已满"}
        << "Locked";
    // Another program put a folder where the released table was: the rename cannot replace it.
    QTest::newRow("after a failed rename")
        << true << QStringList {"不能用新表替换", "也未能重新打开", "磁盘已满"} << "Locked";
}

// Reopening fails in both rows, once after a successful exchange and once after a failed rename.
// The message must tell which of the two happened and include the reason given by reopen.
void TestTableReplacer::failedReopenIsTold()
{
    QFETCH(bool, renameFails);
    QFETCH(QStringList, mentions);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("StdItems.DB"));
    const QString fresh = dir.filePath(QStringLiteral("new.DB"));
    makeTable(live, {QStringLiteral("Idx")}, 2);
    makeTable(fresh, {QStringLiteral("Idx"), QStringLiteral("Job")}, 3);

    TableReplacer::Request request;
    request.table = QStringLiteral("StdItems");
    request.livePath = live;
    request.newPath = fresh;
    request.rows = 3;
    request.fields = {QStringLiteral("Idx"), QStringLiteral("Job")};
    request.liveDigest = TableReplacer::digest(live);
    request.release = [&] {
        if (!renameFails)
            return;
        // The folder gets a subfolder, so it is not empty and cannot give way to a renamed file.
        QVERIFY(QFile::remove(live));
        QVERIFY(QDir().mkpath(live + QStringLiteral("/inside")));
    };
    int reopens = 0;
    request.reopen = [&] {
        ++reopens;
        throw ToolkitError(QStringLiteral("磁盘已满"), ToolkitError::Kind::Locked);
    };
    // Stays empty if replace() does not throw, and then the search for the mentions below fails.
    QString message;
    try {
        TableReplacer::replace(request);
    } catch (const ToolkitError &error) {
        message = error.message();
        QCOMPARE(kindName(error.kind()), kind);
    }
    // Reopening is tried once, also after a failed rename, since the caller has already let the
    // table go by then.
    QCOMPARE(reopens, 1);
    for (const QString &part : mentions)
        QVERIFY2(message.contains(part), qPrintable(message));
    // The new table stays in place though it could not be reopened. In the other row a folder has
    // the live name, so there are no bytes to compare.
    if (!renameFails)
        QCOMPARE(bytesOf(live), bytesOf(fresh));
    QVERIFY(!QFile::exists(TableReplacer::pendingPath(live)));
}

void TestTableReplacer::refuses_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("writtenMeanwhile");
    QTest::addColumn<QString>("kind");
    // The new table holds 3 rows and 4 are asked for, so the copy fails its check.
    QTest::newRow("copy short of a row") << 4 << false << "Damaged";
    QTest::newRow("live written meanwhile") << 3 << true << "Locked";
}

void TestTableReplacer::refuses()
{
    QFETCH(int, rows);
    QFETCH(bool, writtenMeanwhile);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("StdItems.DB"));
    const QString fresh = dir.filePath(QStringLiteral("new.DB"));
    makeTable(live, {QStringLiteral("Idx")}, 2);
    makeTable(fresh, {QStringLiteral("Idx")}, 3);
    // Taken before the write below, so in the second row it no longer fits the file.
    const QByteArray digest = TableReplacer::digest(live);
    if (writtenMeanwhile) {
        auto table = Paradox::openTable(live);
        table->readAll();
        Row row {{qint64(99)}, 0};
        // Index 2 is behind the two existing rows. The block then closes the table, so the bytes
        // read next are final.
        table->insertRow(2, row);
    }
    // Read after that write: a refusal has to keep the row added meanwhile, not bring back an
    // older state.
    const QByteArray before = bytesOf(live);

    bool released = false;
    TableReplacer::Request request;
    request.table = QStringLiteral("StdItems");
    request.livePath = live;
    request.newPath = fresh;
    request.rows = rows;
    request.fields = {QStringLiteral("Idx")};
    request.liveDigest = digest;
    request.release = [&] { released = true; };
    QCOMPARE(failureOf([&] { TableReplacer::replace(request); }), kind);
    // Both refusals come before the release, so the caller's open table is not disturbed.
    QVERIFY(!released);
    QCOMPARE(bytesOf(live), before);
    QVERIFY(!QFile::exists(TableReplacer::pendingPath(live)));
}

void TestTableReplacer::failedCopyKeepsTheLiveTable_data()
{
    // One row for each kind of write failure the helper can produce.
    InjectedWriteFailure::addRows();
}

void TestTableReplacer::failedCopyKeepsTheLiveTable()
{
    QFETCH(InjectedWriteFailure::Kind, failure);
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("StdItems.DB"));
    const QString fresh = dir.filePath(QStringLiteral("new.DB"));
    makeTable(live, {QStringLiteral("Idx")}, 2);
    makeTable(fresh, {QStringLiteral("Idx")}, 3);
    const QByteArray before = bytesOf(live);

    bool released = false;
    TableReplacer::Request request;
    request.table = QStringLiteral("StdItems");
    request.livePath = live;
    request.newPath = fresh;
    request.rows = 3;
    request.fields = {QStringLiteral("Idx")};
    request.liveDigest = TableReplacer::digest(live);
    request.release = [&] { released = true; };
    QString message;
    {
        // Lives only in this block, so the failure is over before the folder is examined.
        const InjectedWriteFailure injected(failure, 1000);
        try {
            TableReplacer::replace(request);
        } catch (const ToolkitError &error) {
            message = error.message();
        }
        // Makes sure that a write really failed; otherwise the test would say nothing about this
        // path.
        QVERIFY(injected.failures() > 0);
    }
    // The system's own reason has to reach the user through the message.
    QVERIFY2(message.contains(InjectedWriteFailure::systemText(failure)), qPrintable(message));
    QVERIFY(!released);
    QCOMPARE(bytesOf(live), before);
    // Hidden entries are listed too, so a half-written copy cannot go unnoticed. This listing
    // sorts without regard to case, hence new.DB before StdItems.DB.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList {"new.DB", "StdItems.DB"}));
}

// Replacing one table also clears away old pending copies in its folder. The five names cover the
// cases: a run that ended, this run, a run on another machine, and two copies without a mark, one
// recent and one old.
void TestTableReplacer::copiesOfKilledRunsGo()
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("StdItems.DB"));
    const QString fresh = dir.filePath(QStringLiteral("new.DB"));
    makeTable(live, {QStringLiteral("Idx")}, 2);
    makeTable(fresh, {QStringLiteral("Idx")}, 3);
    const QString ended = QStringLiteral("Magic.DB.") + RunMarks::endedRun() + ".converting";
    const QString running = QStringLiteral("Monster.DB.") + RunMark::current() + ".converting";
    // Whether a run on another machine has ended cannot be told from here, so its copy stays.
    const QString otherMachine
        = QStringLiteral("Magic.DB.") + RunMarks::otherMachine() + ".converting";
    // Without a mark only the file's age can decide: this one was just made and stays, the next is
    // set back two days and goes.
    const QString earlierVersion = QStringLiteral("Monster.DB.converting");
    const QString earlierVersionLongAgo = QStringLiteral("magic.db.converting");
    for (const QString &name :
        {ended, running, otherMachine, earlierVersion, earlierVersionLongAgo})
        touch(dir.filePath(name));
    QFile aged(dir.filePath(earlierVersionLongAgo));
    // ReadWrite keeps the content, and the file has to be open for its time to be set.
    QVERIFY(aged.open(QIODevice::ReadWrite));
    QVERIFY(aged.setFileTime(
        QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    aged.close();

    TableReplacer::Request request;
    request.table = QStringLiteral("StdItems");
    request.livePath = live;
    request.newPath = fresh;
    request.rows = 3;
    request.fields = {QStringLiteral("Idx")};
    request.liveDigest = TableReplacer::digest(live);
    TableReplacer::replace(request);
    QCOMPARE(bytesOf(live), bytesOf(fresh));
    // The killed runs' copies go, whatever table they were for; a copy that a running
    // conversion may still use stays.
    QStringList expected {"StdItems.DB", "new.DB", running, otherMachine, earlierVersion};
    // Sorted by character code like the listing below, which asks for QDir::Name without ignoring
    // case; capitals therefore come before new.DB.
    expected.sort();
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        expected);
}

QTEST_APPLESS_MAIN(TestTableReplacer)
#include "tst_tablereplacer.moc"
