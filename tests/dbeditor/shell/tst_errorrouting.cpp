// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/errorrouting.h"

#include <QTest>

// Tests how an error message and its kind become a message box, a status line, or both, and how a
// table name is put in front of a message. Both tests are driven by data rows and call plain
// functions of ErrorRouting, so no dataset or window is needed. A box can come from a code inside
// the text or from the kind, while the start of the status line goes with the kind.
class TestErrorRouting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void route_data();
    void route();
    void withTable_data();
    void withTable();
};

void TestErrorRouting::route_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<ToolkitError::Kind>("kind");
    QTest::addColumn<QString>("boxStart"); // empty: no box
    QTest::addColumn<bool>("switchToAccess");
    QTest::addColumn<QString>("status");
    QTest::newRow("sharing conflict code") << "BDE error $210D" << ToolkitError::Kind::General
                                           << "共享冲突" << false << "操作失败：BDE error $210D";
    QTest::newRow("held by another program")
        << "文件 A.DB 正被其他程序写入" << ToolkitError::Kind::Locked << "共享冲突" << false
        << "修改没有保存：文件 A.DB 正被其他程序写入";
    QTest::newRow("engine missing") << "$2108" << ToolkitError::Kind::General
                                    << "检测到未安装BDE驱动" << true << "操作失败：$2108";
    QTest::newRow("cache") << "$2501" << ToolkitError::Kind::General << "缓存不足" << false
                           << "操作失败：$2501";
    // A write-protected file is read only, not a sharing conflict.
    QTest::newRow("write-protected file")
        << "不能写入文件 A.DB：它是只读文件（Permission denied）" << ToolkitError::Kind::ReadOnly
        << "" << false << "修改没有保存：不能写入文件 A.DB：它是只读文件（Permission denied）";
    QTest::newRow("changed elsewhere")
        << "文件 A.DB 在读取之后已被其他程序修改" << ToolkitError::Kind::Conflict << "" << false
        << "修改没有保存：文件 A.DB 在读取之后已被其他程序修改";
    QTest::newRow("refused value")
        << "字段 Ac 不能接受值 'x1'：不是数字" << ToolkitError::Kind::InvalidValue << "" << false
        << "输入未被接受：字段 Ac 不能接受值 'x1'：不是数字";
    QTest::newRow("lines joined") << "第一行\r\n  第二行" << ToolkitError::Kind::Damaged << ""
                                  << false << "操作失败：第一行 第二行";
    QTest::newRow("no message") << "" << ToolkitError::Kind::General << "" << false
                                << "操作失败：未知错误";
}

void TestErrorRouting::route()
{
    QFETCH(QString, message);
    QFETCH(ToolkitError::Kind, kind);
    QFETCH(QString, boxStart);
    QFETCH(bool, switchToAccess);
    QFETCH(QString, status);
    const ErrorRouting::Route route = ErrorRouting::route(message, kind);
    QCOMPARE(route.box.has_value(), !boxStart.isEmpty());
    // Without a box there is no switchToAccess to compare, so that column is ignored in rows with
    // an empty boxStart.
    if (route.box) {
        QVERIFY(route.box->text.startsWith(boxStart));
        QCOMPARE(route.box->switchToAccess, switchToAccess);
    }
    // The box text is compared by its start, but the status must match in full.
    QCOMPARE(route.status, status);
}

void TestErrorRouting::withTable_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("result");
    QTest::newRow("named") << "字段 Ac 不能接受值 'x1'"
                           << "StdItems"
                           << "表 StdItems：字段 Ac 不能接受值 'x1'";
    QTest::newRow("already there") << "表 StdItems 只能读取"
                                   << "StdItems"
                                   << "表 StdItems 只能读取";
    QTest::newRow("file path, other case") << "文件 D:\\Mud2\\DB\\STDITEMS.DB 是只读文件"
                                           << "StdItems"
                                           << "文件 D:\\Mud2\\DB\\STDITEMS.DB 是只读文件";
    QTest::newRow("no table") << "disk full"
                              << ""
                              << "disk full";
}

void TestErrorRouting::withTable()
{
    QFETCH(QString, message);
    QFETCH(QString, table);
    QFETCH(QString, result);
    QCOMPARE(ErrorRouting::withTable(message, table), result);
}

QTEST_APPLESS_MAIN(TestErrorRouting)
#include "tst_errorrouting.moc"
