// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/annotation.h"
#include "core/pinmarkheadless.h"

#include <QTest>

// Checks the text made for map annotations, from a single colour value through a whole block to
// the bytes and exit code of a command-line run. Each slot reads the rows of its _data partner,
// and headlessGbk() carries its own arguments. The run tests tell three results apart: exit code 0
// with the output or the help text, 1 for text that GBK can't hold, and 2 for wrong options.
// Output is compared down to the line ends and the order of the lines.
class TestAnnotation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colourText_data();
    void colourText();
    void block_data();
    void block();
    void headless_data();
    void headless();
    void headlessGbk();
    void headlessOptionErrors_data();
    void headlessOptionErrors();
    void headlessColourNumbers_data();
    void headlessColourNumbers();
    void headlessHelp_data();
    void headlessHelp();
};

// The colour becomes "$" and upper-case hex digits. Padding depends on how many digits the number
// has: two (80) or four (D8D8) are filled up to six, while one, three or five stay as they are.
// Zero counts as one digit and gives "$0".
void TestAnnotation::colourText_data()
{
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<QString>("text");
    QTest::newRow("green") << 0x00FF00u << QStringLiteral("$00FF00");
    QTest::newRow("dark red, two digits") << 0x000080u << QStringLiteral("$000080");
    QTest::newRow("silver") << 0xC0C0C0u << QStringLiteral("$C0C0C0");
    QTest::newRow("black") << 0x000000u << QStringLiteral("$0");
    // Red sits in the lowest byte, so this is 0x0000FF and yellow is 0x00FFFF, not 0xFFFF00.
    QTest::newRow("red") << 0x0000FFu << QStringLiteral("$0000FF");
    QTest::newRow("yellow") << 0x00FFFFu << QStringLiteral("$00FFFF");
    QTest::newRow("white") << 0xFFFFFFu << QStringLiteral("$FFFFFF");
    QTest::newRow("initial") << 0x00D8D8u << QStringLiteral("$00D8D8");
    QTest::newRow("one digit unpadded") << 0x00000Fu << QStringLiteral("$F");
    QTest::newRow("three digits unpadded") << 0x000FFFu << QStringLiteral("$FFF");
    QTest::newRow("five digits unpadded") << 0x0FFFFFu << QStringLiteral("$FFFFF");
    QTest::newRow("lower case never") << 0xabcdefu << QStringLiteral("$ABCDEF");
}

void TestAnnotation::colourText()
{
    QFETCH(quint32, colour);
    QFETCH(QString, text);
    QCOMPARE(Annotation::colourText(colour), text);
}

// A block is a fixed heading line followed by one line per mode: 0 at the end for the full map, 1
// for the local one. Dual writes both, the 0 line first, and each line ends in CR LF.
void TestAnnotation::block_data()
{
    QTest::addColumn<Annotation::Fields>("fields");
    QTest::addColumn<Annotation::Modes>("modes");
    QTest::addColumn<QString>("expected");
    const QString comment
        = QStringLiteral(";请将以下内容复制到您的客户端补丁[MapDesc1.dat]中...\r\n");
    // The order of the fields is the order in the line: map, x, y, radar text, colour text. The
    // colour is ready-made text here, not a number.
    const Annotation::Fields example {QStringLiteral("盟重省"), QStringLiteral("330"),
        QStringLiteral("330"), QStringLiteral("安全区"), QStringLiteral("$00FF00")};
    QTest::newRow("example, dual") << example << Annotation::Modes::Dual
                                   << comment
            + QStringLiteral("盟重省,330,330,安全区,$00FF00,0\r\n"
                             "盟重省,330,330,安全区,$00FF00,1\r\n");
    QTest::newRow("local only") << example << Annotation::Modes::Local
                                << comment + QStringLiteral("盟重省,330,330,安全区,$00FF00,1\r\n");
    QTest::newRow("full map only")
        << example << Annotation::Modes::FullMap
        << comment + QStringLiteral("盟重省,330,330,安全区,$00FF00,0\r\n");
    // Empty fields keep their commas, so the colour stays in fifth place.
    QTest::newRow("empty fields") << Annotation::Fields {{}, {}, {}, {}, QStringLiteral("$00D8D8")}
                                  << Annotation::Modes::Dual
                                  << comment + QStringLiteral(",,,,$00D8D8,0\r\n,,,,$00D8D8,1\r\n");
    // Nothing is trimmed, quoted or checked: the blanks and the comma inside the map name, an x
    // that is no number and a colour without "$" all come out as given.
    QTest::newRow("typed text kept as is")
        << Annotation::Fields {QStringLiteral(" a,b "), QStringLiteral("x"), QStringLiteral("-1"),
               QStringLiteral("名"), QStringLiteral("red")}
        << Annotation::Modes::FullMap << comment + QStringLiteral(" a,b ,x,-1,名,red,0\r\n");
}

void TestAnnotation::block()
{
    QFETCH(Annotation::Fields, fields);
    QFETCH(Annotation::Modes, modes);
    QFETCH(QString, expected);
    QCOMPARE(Annotation::block(fields, modes), expected);
}

// Complete, valid command lines with the exact bytes they must print, which are UTF-8 as long as
// --gbk is not given.
void TestAnnotation::headless_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    const QByteArray comment
        = QStringLiteral(";请将以下内容复制到您的客户端补丁[MapDesc1.dat]中...\r\n").toUtf8();
    const QStringList base = {QStringLiteral("--map"), QStringLiteral("盟重省"),
        QStringLiteral("--x"), QStringLiteral("330"), QStringLiteral("--y"), QStringLiteral("330"),
        QStringLiteral("--radar"), QStringLiteral("安全区")};
    // Stops just before the mode number, so each row adds its own 0 or 1 and the line end.
    const QByteArray line = QStringLiteral("盟重省,330,330,安全区,$00FF00,").toUtf8();
    QTest::newRow("hex colour, dual") << base
            + QStringList {QStringLiteral("--colour"), QStringLiteral("0x00FF00"),
                QStringLiteral("--dual")}
                                      << comment + line + "0\r\n" + line + "1\r\n";
    // 65280 is 0x00FF00 in decimal, so this must give the same colour text as the row above.
    QTest::newRow("decimal colour, mode 1") << base
            + QStringList {QStringLiteral("--mode"), QStringLiteral("1"),
                QStringLiteral("--colour"), QStringLiteral("65280")}
                                            << comment + line + "1\r\n";
    // --colour-text takes the finished text and needs no number to convert.
    QTest::newRow("colour text as typed") << base
            + QStringList {QStringLiteral("--colour-text"), QStringLiteral("$00FF00"),
                QStringLiteral("--mode"), QStringLiteral("0")}
                                          << comment + line + "0\r\n";
    // An empty string counts as a value that was given. Only a value that is absent altogether is
    // an error, as "value missing" shows in the table of headlessOptionErrors().
    QTest::newRow("empty values") << QStringList {QStringLiteral("--map"), {},
        QStringLiteral("--x"), {}, QStringLiteral("--y"), {}, QStringLiteral("--radar"), {},
        QStringLiteral("--colour"), QStringLiteral("0"), QStringLiteral("--dual")}
                                  << comment + ",,,,$0,0\r\n,,,,$0,1\r\n";
}

void TestAnnotation::headless()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    const Headless::Outcome outcome = Headless::run(args);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, out);
    // A successful run must leave the error text empty as well.
    QVERIFY(outcome.err.isEmpty());
}

// The same kind of run with --gbk, first with text GBK can hold and then with a character it has
// no code for.
void TestAnnotation::headlessGbk()
{
    QStringList args = {QStringLiteral("--map"), QStringLiteral("盟重省"), QStringLiteral("--x"),
        QStringLiteral("1"), QStringLiteral("--y"), QStringLiteral("2"), QStringLiteral("--radar"),
        QStringLiteral("安全区"), QStringLiteral("--colour"), QStringLiteral("0xFF"),
        QStringLiteral("--mode"), QStringLiteral("0"), QStringLiteral("--gbk")};
    const Headless::Outcome outcome = Headless::run(args);
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(outcome.out.startsWith(";\xc7\xeb\xbd\xab")); // ;请将
    // The map and radar names have three characters each and take two bytes per character, six
    // bytes in all, where UTF-8 would take nine.
    QVERIFY(outcome.out.endsWith(
        "\xc3\xcb\xd6\xd8\xca\xa1,1,2,\xb0\xb2\xc8\xab\xc7\xf8,$0000FF,0\r\n"));

    // Index 7 is the value after --radar. Hangul has no place in GBK.
    args[7] = QStringLiteral("안전");
    const Headless::Outcome refused = Headless::run(args);
    // Exit code 1 and not 2, since the options themselves are right. Nothing is printed, not even
    // the lines that could be encoded, and the message names the character at fault.
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(refused.out.isEmpty());
    QVERIFY(refused.err.contains(QStringLiteral("안")));
}

// A valid call is `fields`, one colour option and either --mode or --dual. Each row leaves out,
// doubles or spoils one part of that.
void TestAnnotation::headlessOptionErrors_data()
{
    QTest::addColumn<QStringList>("args");
    const QStringList fields = {QStringLiteral("--map"), QStringLiteral("m"), QStringLiteral("--x"),
        QStringLiteral("1"), QStringLiteral("--y"), QStringLiteral("2"), QStringLiteral("--radar"),
        QStringLiteral("r")};
    const QStringList colour = {QStringLiteral("--colour"), QStringLiteral("0xFF")};
    const QStringList dual = {QStringLiteral("--dual")};
    QTest::newRow("no colour") << fields + dual;
    QTest::newRow("both colours") << fields + colour
            + QStringList {QStringLiteral("--colour-text"), QStringLiteral("$0")} + dual;
    QTest::newRow("no mode") << fields + colour;
    QTest::newRow("mode and dual")
        << fields + colour + dual + QStringList {QStringLiteral("--mode"), QStringLiteral("1")};
    QTest::newRow("mode 2") << fields + colour
            + QStringList {QStringLiteral("--mode"), QStringLiteral("2")};
    // 0x1000000 is one more than the largest colour, 0xFFFFFF.
    QTest::newRow("colour too big")
        << fields + QStringList {QStringLiteral("--colour"), QStringLiteral("0x1000000")} + dual;
    QTest::newRow("colour not a number")
        << fields + QStringList {QStringLiteral("--colour"), QStringLiteral("green")} + dual;
    // mid(2) cuts off "--map" and its value, the first two entries.
    QTest::newRow("missing map") << fields.mid(2) + colour + dual;
    // --colour has to come last here; followed by another option, it could take that for its
    // value.
    QTest::newRow("value missing") << fields + dual + QStringList {QStringLiteral("--colour")};
    QTest::newRow("unknown option")
        << fields + colour + dual + QStringList {QStringLiteral("--utf16")};
    // `fields` already holds an --x. A second one is refused and doesn't replace the first.
    QTest::newRow("repeated option")
        << fields + colour + dual + QStringList {QStringLiteral("--x"), QStringLiteral("3")};
}

// Every wrong call ends alike: exit code 2, no output, and the usage in the error text.
void TestAnnotation::headlessOptionErrors()
{
    QFETCH(QStringList, args);
    const Headless::Outcome outcome = Headless::run(args);
    QCOMPARE(outcome.exitCode, 2);
    QVERIFY(outcome.out.isEmpty());
    QVERIFY(outcome.err.contains(QStringLiteral("usage: Pinmark")));
}

// A number is decimal unless it starts with 0x or 0X. Leading zeros never mean octal: "010" is ten
// and gives "$A", where octal would give "$8".
void TestAnnotation::headlessColourNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("colourText"); // empty: refused
    QTest::newRow("leading zeros are decimal") << "000010"
                                               << "$A";
    QTest::newRow("zero padded decimal") << "065280"
                                         << "$00FF00";
    QTest::newRow("0x hex") << "0x00ff00"
                            << "$00FF00";
    QTest::newRow("0X hex") << "0X0000FF"
                            << "$0000FF";
    QTest::newRow("octal-looking, not octal") << "010"
                                              << "$A";
    QTest::newRow("8 and 9 after a zero") << "09"
                                          << "$9";
    // Only the missing 0x makes this fail; the row "0x hex" accepts the same digits.
    QTest::newRow("hex letters need 0x") << "00FF00"
                                         << "";
    QTest::newRow("0x alone") << "0x"
                              << "";
    QTest::newRow("sign") << "+5"
                          << "";
    QTest::newRow("blank inside") << "1 0"
                                  << "";
    // 16777216 is 0x1000000, so the limit is the same in decimal as in hex.
    QTest::newRow("too big decimal") << "16777216"
                                     << "";
}

void TestAnnotation::headlessColourNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, colourText);
    const QStringList args = {QStringLiteral("--map"), QStringLiteral("m"), QStringLiteral("--x"),
        QStringLiteral("1"), QStringLiteral("--y"), QStringLiteral("2"), QStringLiteral("--radar"),
        QStringLiteral("r"), QStringLiteral("--colour"), typed, QStringLiteral("--mode"),
        QStringLiteral("0")};
    const Headless::Outcome outcome = Headless::run(args);
    if (colourText.isEmpty()) {
        QCOMPARE(outcome.exitCode, 2);
        // The error must quote the text as typed, so the user can see which value was refused.
        QVERIFY(outcome.err.contains(typed));
        return;
    }
    QCOMPARE(outcome.exitCode, 0);
    // Only the end is compared, because the heading line comes first. On failure the whole output
    // is printed.
    QVERIFY2(outcome.out.endsWith(("m,1,2,r," + colourText + ",0\r\n").toUtf8()),
        outcome.out.constData());
}

// Help is recognised by position as well as by name: an -h that follows --map is the map's value.
void TestAnnotation::headlessHelp_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("help");
    QTest::newRow("--help") << QStringList {"--help"} << true;
    QTest::newRow("-h") << QStringList {"-h"} << true;
    // Help wins even though the call lacks most of its required options.
    QTest::newRow("after other options") << QStringList {"--x", "1", "--help"} << true;
    QTest::newRow("a map called -h") << QStringList {"--map", "-h"} << false;
}

void TestAnnotation::headlessHelp()
{
    QFETCH(QStringList, args);
    QFETCH(bool, help);
    // isHelpRequest() and run() are given the same arguments and must judge them alike.
    QCOMPARE(Headless::isHelpRequest(args), help);
    const Headless::Outcome outcome = Headless::run(args);
    if (help) {
        QCOMPARE(outcome.exitCode, 0);
        // Asked for, the usage goes to the normal output with exit code 0; after an error it goes
        // to the error text instead.
        QVERIFY(outcome.out.startsWith("usage: Pinmark"));
        QVERIFY(outcome.err.isEmpty());
    } else {
        QCOMPARE(outcome.exitCode, 2); // the other options are missing
    }
}

// Runs without an application object; the tests here use no widgets and no event loop.
QTEST_APPLESS_MAIN(TestAnnotation)
#include "tst_annotation.moc"
