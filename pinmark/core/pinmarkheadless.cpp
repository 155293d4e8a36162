// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pinmarkheadless.h"

#include "common/gbkcodec.h"
#include "core/annotation.h"

#include <QHash>

#include <optional>

namespace Headless {

namespace {

// Turns a command line into one annotation block, or into an error text with an exit status. The
// two option lists drive the parsing: a name in valueOptions consumes the argument after it, one
// in flagOptions stands alone. After the help check, run collects the options, checks that they
// are complete and do not conflict, fills the annotation fields and has Annotation::block build
// the text, which it encodes as UTF-8 or GBK. Nothing is printed here; the caller writes the
// returned Outcome.
const QStringList valueOptions = {
    QStringLiteral("--map"),
    QStringLiteral("--x"),
    QStringLiteral("--y"),
    QStringLiteral("--radar"),
    QStringLiteral("--colour"),
    QStringLiteral("--colour-text"),
    QStringLiteral("--mode"),
};
const QStringList flagOptions = {QStringLiteral("--dual"), QStringLiteral("--gbk")};

// Both texts go in through one arg call, so a "%2" inside a mistyped option is shown as typed and
// not replaced by the usage text.
Outcome optionError(const QString &what)
{
    return {2, {}, QStringLiteral("Pinmark: %1\n%2").arg(what, usage())};
}

// A colour as typed: decimal digits, or "0x" and hexadecimal digits. A leading zero does not
// make a number octal: 000010 is ten, as anyone reading the colour would take it.
std::optional<uint> parseColour(const QString &text)
{
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString digits = hex ? text.mid(2) : text;
    if (digits.isEmpty())
        return std::nullopt;
    // Only ASCII digits pass, so signs, spaces and a second "0x" are refused here whatever toUInt
    // would accept. Letters need the prefix: "FF" is refused, "0xFF" is 255.
    for (const QChar c : digits) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hexLetter = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(hex && hexLetter))
            return std::nullopt;
    }
    bool ok = false;
    // The conversion still fails for a number too big for uint, such as 4294967296; the tighter
    // colour limit is checked in run.
    const uint value = digits.toUInt(&ok, hex ? 16 : 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

QString usage()
{
    return QStringLiteral(
        "usage: Pinmark --map NAME --x X --y Y --radar NAME\n"
        "               (--colour 0xBBGGRR | --colour-text TEXT) (--mode 0|1 | --dual) [--gbk]\n"
        "       Pinmark --help\n"
        "--colour is decimal, or hexadecimal after 0x (0x00FF00 is green).\n"
        "Prints the MapDesc1.dat lines (comment line included, CR LF line ends) in UTF-8,\n"
        "or in GBK with --gbk.\n");
}

bool isHelpRequest(const QStringList &args)
{
    // Only where an option stands: "--map -h" names a map.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h"))
            return true;
        // Skips the option's value. If the option came last, the loop just ends and run reports
        // the missing value.
        if (valueOptions.contains(args[i]))
            ++i;
    }
    return false;
}

Outcome run(const QStringList &args)
{
    // Help is looked for before any checking, so it wins even beside an unknown option.
    if (isHelpRequest(args))
        return {0, usage().toUtf8(), {}};
    QHash<QString, QString> values;
    QHash<QString, bool> flags;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (valueOptions.contains(arg)) {
            if (i + 1 >= args.size())
                return optionError(QStringLiteral("%1 needs a value").arg(arg));
            if (values.contains(arg))
                return optionError(QStringLiteral("%1 given twice").arg(arg));
            // The next argument is taken as the value whatever it looks like, so a negative number
            // or a text starting with "--" can be given.
            values.insert(arg, args[++i]);
        } else if (flagOptions.contains(arg)) {
            flags.insert(arg, true);
        } else {
            return optionError(QStringLiteral("unknown option %1").arg(arg));
        }
    }
    // Only presence is checked: an empty value counts as given.
    for (const char *required : {"--map", "--x", "--y", "--radar"}) {
        if (!values.contains(QLatin1String(required)))
            return optionError(QStringLiteral("%1 is required").arg(QLatin1String(required)));
    }

    Annotation::Fields fields {values.value(QStringLiteral("--map")),
        values.value(QStringLiteral("--x")), values.value(QStringLiteral("--y")),
        values.value(QStringLiteral("--radar")), {}};
    const bool hasColour = values.contains(QStringLiteral("--colour"));
    // The two tests are equal when both options are given or neither is, and both cases are
    // errors. The check of --mode against --dual below works the same way.
    if (hasColour == values.contains(QStringLiteral("--colour-text")))
        return optionError(QStringLiteral("give exactly one of --colour and --colour-text"));
    if (hasColour) {
        const QString text = values.value(QStringLiteral("--colour"));
        const std::optional<uint> colour = parseColour(text);
        if (!colour || *colour > 0xFFFFFF)
            return optionError(QStringLiteral("--colour wants a value from 0 to 0xFFFFFF (decimal, "
                                              "or hexadecimal after 0x), not %1")
                                   .arg(text));
        fields.colourText = Annotation::colourText(*colour);
    } else {
        fields.colourText = values.value(QStringLiteral("--colour-text"));
    }

    const bool dual = flags.value(QStringLiteral("--dual"));
    if (dual == values.contains(QStringLiteral("--mode")))
        return optionError(QStringLiteral("give exactly one of --mode and --dual"));
    Annotation::Modes modes = Annotation::Modes::Dual;
    if (!dual) {
        const QString mode = values.value(QStringLiteral("--mode"));
        if (mode == QLatin1String("0"))
            modes = Annotation::Modes::FullMap;
        else if (mode == QLatin1String("1"))
            modes = Annotation::Modes::Local;
        else
            return optionError(QStringLiteral("--mode wants 0 or 1, not %1").arg(mode));
    }

    const QString text = Annotation::block(fields, modes);
    if (!flags.value(QStringLiteral("--gbk")))
        return {0, text.toUtf8(), {}};
    if (auto bytes = Gbk::encode(text))
        return {0, *bytes, {}};
    // Reached only when encoding failed. A character outside the basic plane takes two QChars, so
    // both halves are cut out to show it whole.
    const qsizetype bad = Gbk::firstUnencodable(text);
    return {1, {},
        QStringLiteral("Pinmark: the character %1 has no GBK form\n")
            .arg(text.mid(bad, text[bad].isHighSurrogate() ? 2 : 1))};
}

} // namespace Headless
