// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/viewerrules.h"

#include "common/gbkcodec.h"
#include "core/fileactions.h"
#include "core/filetext.h"
#include "core/runsetup.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Works on one UTF-16 unit at a time. Chinese characters count as letters, so a whole-word search
// finds a Chinese word only where no other letter, digit or underscore touches it.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

std::optional<QString> ViewerRules::load(const QString &path, QString *error, bool *exact)
{
    return load(NativePath::fromText(path), error, exact);
}

bool ViewerRules::save(const QString &path, const QString &text, QString *error)
{
    return save(NativePath::fromText(path), text, error);
}

bool ViewerRules::savesExactly(const QString &text)
{
    return Gbk::firstUnencodable(text) < 0;
}

std::optional<QString> ViewerRules::load(const NativePath &path, QString *error, bool *exact)
{
    const std::optional<QByteArray> bytes = FileText::read(path, error);
    if (!bytes)
        return std::nullopt;
    QString text = Gbk::decode(*bytes);
    if (exact) {
        // The round trip must run before the line ends are changed below, while the text still
        // corresponds to the raw bytes.
        const std::optional<QByteArray> again = Gbk::encode(text);
        *exact = again && *again == *bytes;
    }
    // The file text ends every line with CR LF; the editor separates lines with "\n".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Only one final break goes, the one `save` puts back: "a\r\n\r\n" loads as "a\n" and is saved
    // as "a\r\n\r\n" again.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

bool ViewerRules::save(const NativePath &path, const QString &text, QString *error)
{
    QByteArray bytes;
    // Empty text gives a file of zero bytes, not a lone CR LF.
    if (!text.isEmpty()) {
        QString lines = text;
        lines.replace(u'\n', QLatin1String("\r\n"));
        bytes = Gbk::encodeLossy(lines + QLatin1String("\r\n"));
    }
    return FileActions::writeAtomically(path, bytes, error);
}

QStringList ViewerRules::filters()
{
    // `mid(1)` drops the first mask, so this relies on "*.*" being first in `findMasks()`.
    return RunSetup::findMasks().mid(1) + QStringList {QStringLiteral("all files ( *.* )")};
}

QString ViewerRules::filterString()
{
    return filters().join(QLatin1String(";;"));
}

QString ViewerRules::withFilterExtension(const QString &fileName, const QString &filter)
{
    // Only the last path component is checked, so a dot in a folder name does not count as an
    // extension.
    if (fileName.isEmpty() || QFileInfo(fileName).fileName().contains(u'.'))
        return fileName;
    if (!RunSetup::replaceMasks().contains(filter))
        return fileName;
    // Dropping the "*" leaves the extension: "notes" with "*.txt" becomes "notes.txt".
    return fileName + filter.mid(1);
}

QString ViewerRules::lineCountText(qsizetype lines)
{
    return tr("文件共有%1行").arg(lines);
}

QString ViewerRules::lineText(qsizetype line)
{
    return tr("行 %1").arg(line);
}

QString ViewerRules::columnText(qsizetype column)
{
    return tr("列 %1").arg(column);
}

QString ViewerRules::pathText(const QString &path)
{
    return path.isEmpty() ? tr("文件路径:无") : tr("文件路径:%1").arg(path);
}

qsizetype ViewerRules::find(const QString &text, const Match &match, qsizetype from)
{
    if (match.text.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = match.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype length = match.text.size();
    // A rejected hit moves the search on by one character only. Whole word "cat" in "concat cat"
    // is refused at 3, because "n" precedes it, and found at 7.
    for (qsizetype at = text.indexOf(match.text, from, cs); at >= 0;
         at = text.indexOf(match.text, at + 1, cs)) {
        if (!match.wholeWord)
            return at;
        const bool startsWord = at == 0 || !isWordChar(text.at(at - 1));
        const bool endsWord = at + length >= text.size() || !isWordChar(text.at(at + length));
        if (startsWord && endsWord)
            return at;
    }
    return -1;
}

QList<qsizetype> ViewerRules::findAll(const QString &text, const Match &match)
{
    QList<qsizetype> out;
    // Stepping by the match length prevents overlaps: "aa" in "aaaa" gives 0 and 2. Empty search
    // text ends the loop at once, as `find` returns -1.
    for (qsizetype at = find(text, match, 0); at >= 0;
         at = find(text, match, at + match.text.size()))
        out << at;
    return out;
}

bool ViewerRules::selectionMatches(const QString &selection, const Match &match)
{
    // Without the empty check, an empty selection would equal an empty search text. `wholeWord`
    // plays no part here.
    return !match.text.isEmpty()
        && selection.compare(match.text, match.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive)
        == 0;
}
