// SPDX-License-Identifier: GPL-3.0-or-later
#include "clirun.h"

#include <QTest>

// Checks what calc prints, how usage errors are reported and how help is given. run() takes the
// rows of run_data() and compares the exit code and standard output exactly, but standard error
// only by a part of it. Exit 0 means a result, 1 an expression that cannot be evaluated and 2 a
// wrong command line. helpOnEveryCommand() reads the command names from the general help text, so
// a command added to that list is tested without a change here.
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
    // The expected value is 0.333333333333333 times 3; plain binary floating point would give 1.
    QTest::newRow("one third") << QStringList {"calc", "1/3*3"} << 0 << "0.999999999999999\n"
                               << "";
    // The fifteen digits are cut, not rounded: 6.283185307179586 ends in 58, not 59.
    QTest::newRow("constant") << QStringList {"calc", "pi*2"} << 0 << "6.28318530717958\n"
                              << "";
    QTest::newRow("large") << QStringList {"calc", "10^20"} << 0 << "1E20\n"
                           << "";
    QTest::newRow("negative large") << QStringList {"calc", "-1.5*10^20"} << 0 << "-1.5E20\n"
                                    << "";
    // With the next row this marks the switch of notation: 0.00001 is still written out, a tenth
    // of it becomes 1E-6.
    QTest::newRow("small fixed") << QStringList {"calc", "1/100000"} << 0 << "0.00001\n"
                                 << "";
    QTest::newRow("small scientific") << QStringList {"calc", "1/1000000"} << 0 << "1E-6\n"
                                      << "";
    QTest::newRow("blanks inside") << QStringList {"calc", " 2 * 3 "} << 0 << "6\n"
                                   << "";
    // A leading minus belongs to the expression and must not be taken for an option.
    QTest::newRow("leading minus") << QStringList {"calc", "-5"} << 0 << "-5\n"
                                   << "";
    QTest::newRow("message") << QStringList {"calc", "1/0"} << 1 << ""
                             << "除数不能为零!;\n";
    QTest::newRow("two messages") << QStringList {"calc", "x+sin(1)"} << 1 << ""
                                  << "函数名有误;无法识别的函数名！;\n";
    QTest::newRow("fault without message") << QStringList {"calc", "stddev(5)"} << 1 << ""
                                           << "calc: ";
    // An empty argument is still an expression and exits with 1; leaving it out, as in "missing
    // expression", exits with 2.
    QTest::newRow("empty expression") << QStringList {"calc", ""} << 1 << ""
                                      << "calc: ";
    QTest::newRow("no command") << QStringList() << 2 << "" << usage;
    QTest::newRow("unknown command") << QStringList {"frob", "1"} << 2 << ""
                                     << "unknown command \"frob\"";
    QTest::newRow("command names are exact") << QStringList {"CALC", "1"} << 2 << "" << usage;
    QTest::newRow("missing expression") << QStringList {"calc"} << 2 << ""
                                        << "calc EXPRESSION";
    // Further arguments are refused, not joined, so an expression with blanks has to be passed as
    // one argument.
    QTest::newRow("extra argument") << QStringList {"calc", "1", "2"} << 2 << "" << usage;
}

void TestCliCommands::run()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, errPart);

    const CliRun result = cli(args);
    QCOMPARE(result.exit, exitCode);
    QCOMPARE(result.out, out);
    // Every text contains the empty string, so contains() would prove nothing here; silence needs
    // an exact comparison.
    if (errPart.isEmpty())
        QCOMPARE(result.err, QString());
    else
        QVERIFY2(result.err.contains(errPart), qPrintable(result.err));
}

void TestCliCommands::helpOnEveryCommand()
{
    const CliRun help = cli({QStringLiteral("--help")});
    QCOMPARE(help.exit, 0);
    QCOMPARE(help.err, QString());
    const QString usage = help.out;
    QVERIFY(usage.startsWith(QStringLiteral("Usage: dbeditor-cli COMMAND")));
    for (const QString &ask : {QStringLiteral("-h"), QStringLiteral("help")}) {
        const CliRun asked = cli({ask});
        QCOMPARE(asked.exit, 0);
        QCOMPARE(asked.out, usage);
    }
    // Every command the usage lists answers --help (anywhere among its options) with its own.
    QStringList names;
    // A command's line is indented by exactly two blanks, and deeper lines are passed over. From "
    // backup --dir DIR" the first word, backup, is taken.
    for (const QString &line : usage.split(u'\n')) {
        if (line.startsWith(QStringLiteral("  ")) && !line.startsWith(QStringLiteral("   ")))
            names << line.trimmed().section(u' ', 0, 0);
    }
    // Guards the loop below: if the layout of the usage text changed and no names were found, it
    // would pass without testing anything.
    QVERIFY(names.size() >= 10);
    for (const QString &name : names) {
        // The second form puts -h behind another option, so help has to win before the directory x
        // is looked at.
        for (const QStringList &args : {QStringList {name, QStringLiteral("--help")},
                 QStringList {
                     name, QStringLiteral("--dir"), QStringLiteral("x"), QStringLiteral("-h")}}) {
            const CliRun asked = cli(args);
            QCOMPARE(asked.exit, 0);
            QVERIFY2(asked.out.startsWith(QStringLiteral("Usage: dbeditor-cli %1").arg(name)),
                qPrintable(asked.out));
            QCOMPARE(asked.err, QString());
        }
    }
}

QTEST_APPLESS_MAIN(TestCliCommands)
#include "tst_clicommands.moc"
