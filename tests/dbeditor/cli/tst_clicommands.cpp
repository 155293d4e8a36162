// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicommands.h"

#include <QTest>
#include <QTextStream>

class TestCliCommands : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
    void helpOnEveryCommand();
};

void TestCliCommands::run_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    // Standard error must contain this text (empty: standard error stays empty).
    QTest::addColumn<QString>("errPart");

    const QString usage = QStringLiteral("Usage: dbeditor-cli COMMAND");
    QTest::newRow("one third") << QStringList { "calc", "1/3*3" } << 0 << "0.999999999999999\n"
                               << "";
    QTest::newRow("constant") << QStringList { "calc", "pi*2" } << 0 << "6.28318530717958\n"
                              << "";
    QTest::newRow("large") << QStringList { "calc", "10^20" } << 0 << "1E20\n" << "";
    QTest::newRow("negative large") << QStringList { "calc", "-1.5*10^20" } << 0 << "-1.5E20\n"
                                    << "";
    QTest::newRow("small fixed") << QStringList { "calc", "1/100000" } << 0 << "0.00001\n" << "";
    QTest::newRow("small scientific") << QStringList { "calc", "1/1000000" } << 0 << "1E-6\n"
                                      << "";
    QTest::newRow("blanks inside") << QStringList { "calc", " 2 * 3 " } << 0 << "6\n" << "";
    QTest::newRow("leading minus") << QStringList { "calc", "-5" } << 0 << "-5\n" << "";
    QTest::newRow("message") << QStringList { "calc", "1/0" } << 1 << "" << "除数不能为零!;\n";
    QTest::newRow("two messages") << QStringList { "calc", "x+sin(1)" } << 1 << ""
                                  << "函数名有误;无法识别的函数名！;\n";
    QTest::newRow("fault without message") << QStringList { "calc", "stddev(5)" } << 1 << ""
                                           << "calc: ";
    QTest::newRow("empty expression") << QStringList { "calc", "" } << 1 << "" << "calc: ";
    QTest::newRow("no command") << QStringList() << 2 << "" << usage;
    QTest::newRow("unknown command") << QStringList { "frob", "1" } << 2 << ""
                                     << "unknown command \"frob\"";
    QTest::newRow("command names are exact") << QStringList { "CALC", "1" } << 2 << "" << usage;
    QTest::newRow("missing expression") << QStringList { "calc" } << 2 << ""
                                        << "calc EXPRESSION";
    QTest::newRow("extra argument") << QStringList { "calc", "1", "2" } << 2 << "" << usage;
}

void TestCliCommands::run()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, errPart);

    QString outText;
    QString errText;
    QTextStream outStream(&outText);
    QTextStream errStream(&errText);
    QCOMPARE(runCli(args, outStream, errStream), exitCode);
    QCOMPARE(outText, out);
    if (errPart.isEmpty())
        QCOMPARE(errText, QString());
    else
        QVERIFY2(errText.contains(errPart), qPrintable(errText));
}

void TestCliCommands::helpOnEveryCommand()
{
    const auto runOf = [](const QStringList &args, QString &out, QString &err) {
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        return runCli(args, outStream, errStream);
    };
    QString usage;
    QString err;
    QCOMPARE(runOf({QStringLiteral("--help")}, usage, err), 0);
    QCOMPARE(err, QString());
    QVERIFY(usage.startsWith(QStringLiteral("Usage: dbeditor-cli COMMAND")));
    for (const QString &ask : {QStringLiteral("-h"), QStringLiteral("help")}) {
        QString out;
        QCOMPARE(runOf({ask}, out, err), 0);
        QCOMPARE(out, usage);
    }
    // Every command the usage lists answers --help (anywhere among its options) with its own.
    QStringList names;
    for (const QString &line : usage.split(u'\n')) {
        if (line.startsWith(QStringLiteral("  ")) && !line.startsWith(QStringLiteral("   ")))
            names << line.trimmed().section(u' ', 0, 0);
    }
    QVERIFY(names.size() >= 10);
    for (const QString &name : names) {
        for (const QStringList &args : {QStringList{name, QStringLiteral("--help")},
                                        QStringList{name, QStringLiteral("--dir"), QStringLiteral("x"), QStringLiteral("-h")}}) {
            QString out;
            err.clear();
            QCOMPARE(runOf(args, out, err), 0);
            QVERIFY2(out.startsWith(QStringLiteral("Usage: dbeditor-cli %1").arg(name)), qPrintable(out));
            QCOMPARE(err, QString());
        }
    }
}

QTEST_APPLESS_MAIN(TestCliCommands)
#include "tst_clicommands.moc"
