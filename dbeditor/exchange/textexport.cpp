// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/textexport.h"

#include "common/csvfield.h"
#include "common/gbkcodec.h"
#include "common/toolkiterror.h"
#include "data/dataset.h"
#include "data/storagemessages.h"
#include "exchange/exportcategories.h"
#include "exchange/gbktextfile.h"
#include "exchange/safefilename.h"

#include <QCoreApplication>
#include <QDir>

#include <optional>

namespace TextExport {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TextExport", text);
}

/// Blanks and control characters off both ends, as the TXT export writes its values.
QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.sliced(begin, end - begin);
}

/// True when a CSV value must be quoted: what csvField quotes, and ";" as well, since the import
/// takes ";" for the separator wherever it stands unquoted in the first line.
bool needsQuotes(QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u',':
        case u';':
        case u' ':
        case u'"':
        case u'\r':
        case u'\n':
            return true;
        default:
            break;
        }
    }
    return false;
}

/// A CSV value, as the header is made.
QString csvValue(const QString &text)
{
    QString value = csvField(text, u',');
    if (value.size() == text.size() && text.contains(u';'))
        value = u'"' + text + u'"';
    return value;
}

/// The rows an export reads: those the table shows, or every stored row.
class Rows
{
public:
    Rows(const Dataset &dataset, bool all)
        : m_dataset(dataset)
        , m_all(all)
    {
    }
    int count() const { return m_all ? m_dataset.storedRowCount() : m_dataset.recordCount(); }
    /// A row being inserted is not in the table yet.
    bool skipped(int row) const { return !m_all && m_dataset.isPendingRow(row); }
    QString text(int row, int field) const
    {
        return m_all ? m_dataset.storedTextAt(row, field) : m_dataset.textAt(row, field);
    }
    /// Every field's text of a row into `texts`, cheaper than text() field by field.
    void texts(int row, QStringList &texts) const
    {
        if (m_all)
            m_dataset.storedRowTexts(row, texts);
        else
            m_dataset.rowTexts(row, texts);
    }

private:
    const Dataset &m_dataset;
    bool m_all;
};

/// True for a value the import could not read back as one value of one line: the import
/// breaks lines at every CR and LF and refuses NUL.
bool breaksTheLine(QStringView text)
{
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || c.unicode() == 0)
            return true;
    }
    return false;
}

/// `text` with its line breaks and NULs written out, to show in one line of a message.
QString escaped(QStringView text)
{
    QString out = text.toString();
    out.replace(u'\r', QStringLiteral("\\r"));
    out.replace(u'\n', QStringLiteral("\\n"));
    out.replace(QChar(0), QStringLiteral("\\0"));
    return out;
}

/// One file of an export. A value without a GBK form, or one holding a line break or NUL,
/// refuses the file, naming its row (1-based, in export order) and field.
class ExportFile
{
public:
    ExportFile(const QString &path, const Dataset &dataset)
        : m_file(path)
        , m_dataset(dataset)
    {
    }

    void ascii(QByteArrayView bytes) { m_file.appendAscii(bytes); }
    void lineEnd() { m_file.appendAscii("\r\n"); }

    /// Text that is not a row's value (a header, a decoration checked before).
    void text(QStringView text)
    {
        if (!m_file.append(text))
            refuse(0, tr("(表头)"), QString());
    }

    /// Field `field` of row `row` (0-based).
    void value(QStringView text, int row, int field) { value(text, row, field, text); }

    /// Part of a field's text (trimmed); a refusal shows `whole`.
    void value(QStringView text, int row, int field, QStringView whole)
    {
        checkLine(text, row, field, whole);
        if (!m_file.append(text))
            refuse(row + 1, m_dataset.fields().at(field).name, whole.toString());
    }

    /// As value, quoted for CSV where needed, inner quotes doubled.
    void csvValue(QStringView text, int row, int field)
    {
        checkLine(text, row, field, text);
        if (!needsQuotes(text)) {
            value(text, row, field);
            return;
        }
        ascii("\"");
        qsizetype from = 0;
        for (qsizetype quote; (quote = text.indexOf(u'"', from)) >= 0; from = quote + 1) {
            if (!m_file.append(text.sliced(from, quote - from)))
                refuse(row + 1, m_dataset.fields().at(field).name, text.toString());
            ascii("\"\"");
        }
        value(text.sliced(from), row, field);
        ascii("\"");
    }

    void commit() { m_file.commit(); }

private:
    void checkLine(QStringView text, int row, int field, QStringView whole) const
    {
        if (!breaksTheLine(text))
            return;
        throw ToolkitError(
            tr("第 %1 行的字段 %2 含有换行符或NUL字符，导入无法读回，文件 %3 未写出：%4")
                .arg(row + 1)
                .arg(m_dataset.fields().at(field).name, GbkTextFile::shown(m_file.path()),
                    escaped(whole)),
            ToolkitError::Kind::InvalidValue);
    }

    [[noreturn]] void refuse(int row, const QString &field, const QString &text) const
    {
        throw ToolkitError(tr("第 %1 行的字段 %2 含有GBK无法表示的字符，文件 %3 未写出：%4")
                               .arg(row)
                               .arg(field, GbkTextFile::shown(m_file.path()), text),
            ToolkitError::Kind::InvalidValue);
    }

    GbkTextFile m_file;
    const Dataset &m_dataset;
};

void report(const ExportProgress &progress, qint64 done, qint64 total)
{
    if (progress)
        progress(done, total);
}

int fieldOf(const Dataset &dataset, const QString &name)
{
    const int index = dataset.fieldIndex(name);
    if (index < 0)
        throw ToolkitError(
            StorageMessages::noField(dataset.tableName(), name), ToolkitError::Kind::Missing);
    return index;
}

void checkDecoration(const TextExportOptions &options)
{
    for (const QString &text : {options.before, options.after}) {
        if (!Gbk::encode(text))
            throw ToolkitError(tr("前后替换符“%1”含有GBK无法表示的字符").arg(text),
                ToolkitError::Kind::InvalidValue);
    }
}

QString pathIn(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

ExportedFiles exportTxt(const Dataset &dataset, const Rows &rows, const TextExportOptions &options,
    const ExportProgress &progress)
{
    QList<int> shown;
    for (int f = 0; f < dataset.fieldCount(); ++f) {
        if (!options.hiddenFields.value(f, false))
            shown << f;
    }
    const QString path = pathIn(options.folder, fileName(options));
    ExportFile file(path, dataset);
    const QStringView separator(&options.separator, 1);
    ExportedFiles result;
    const int count = rows.count();
    QStringList texts;
    for (int row = 0; row < count; ++row) {
        if (rows.skipped(row))
            continue;
        rows.texts(row, texts);
        for (const int f : std::as_const(shown)) {
            file.value(trimBlanks(texts.at(f)), row, f, texts.at(f));
            file.text(separator);
        }
        file.lineEnd();
        ++result.rows;
        report(progress, row + 1, count);
    }
    file.commit();
    result.files << path;
    return result;
}

ExportedFiles exportCsv(const Dataset &dataset, const Rows &rows, const TextExportOptions &options,
    const ExportProgress &progress)
{
    QList<int> all;
    QStringList header;
    for (int f = 0; f < dataset.fieldCount(); ++f) {
        all << f;
        header << csvValue(dataset.fields().at(f).name);
    }
    const QString path = pathIn(options.folder, fileName(options));
    if (!Gbk::encode(header.join(u',')))
        throw ToolkitError(
            tr("字段名含有GBK无法表示的字符，文件 %1 未写出").arg(GbkTextFile::shown(path)),
            ToolkitError::Kind::InvalidValue);
    ExportFile file(path, dataset);
    file.text(header.join(u','));
    file.lineEnd();
    ExportedFiles result;
    const int count = rows.count();
    QStringList texts;
    for (int row = 0; row < count; ++row) {
        if (rows.skipped(row))
            continue;
        rows.texts(row, texts);
        for (const int f : std::as_const(all)) {
            if (f > 0)
                file.ascii(",");
            file.csvValue(texts.at(f), row, f);
        }
        file.lineEnd();
        ++result.rows;
        report(progress, row + 1, count);
    }
    file.commit();
    result.files << path;
    return result;
}

ExportedFiles exportField(const Dataset &dataset, const Rows &rows,
    const TextExportOptions &options, const ExportProgress &progress)
{
    const int field = fieldOf(dataset, options.field);
    checkDecoration(options);
    const QString path = pathIn(options.folder, fileName(options));
    ExportFile file(path, dataset);
    ExportedFiles result;
    const int count = rows.count();
    for (int row = 0; row < count; ++row) {
        if (rows.skipped(row))
            continue;
        file.text(options.before);
        file.value(rows.text(row, field), row, field);
        file.text(options.after);
        file.lineEnd();
        ++result.rows;
        report(progress, row + 1, count);
    }
    file.commit();
    result.files << path;
    return result;
}

ExportedFiles exportCategories(const Dataset &dataset, const Rows &rows,
    const TextExportOptions &options, const ExportProgress &progress)
{
    const int name = fieldOf(dataset, QStringLiteral("Name"));
    const int stdMode = fieldOf(dataset, QStringLiteral("StdMode"));
    checkDecoration(options);
    const QString folder = pathIn(options.folder, fileName(options));
    if (!QDir().mkpath(folder))
        throw ToolkitError(tr("无法创建文件夹 %1").arg(GbkTextFile::shown(folder)));

    // One pass sorts the rows into their categories, in row order.
    const QList<ExportCategories::Category> &categories = ExportCategories::all();
    QList<QList<int>> members(categories.size());
    const int count = rows.count();
    ExportedFiles result;
    for (int row = 0; row < count; ++row) {
        if (rows.skipped(row))
            continue;
        members[ExportCategories::categoryOf(rows.text(row, stdMode))].append(row);
        ++result.rows;
        report(progress, row + 1, count);
    }
    for (qsizetype c = 0; c < categories.size(); ++c) {
        if (members[c].isEmpty())
            continue;
        const QString path = pathIn(folder, categories[c].name + QStringLiteral(".txt"));
        ExportFile file(path, dataset);
        for (const int row : std::as_const(members[c])) {
            file.text(options.before);
            file.value(rows.text(row, name), row, name);
            file.text(options.after);
            file.lineEnd();
        }
        file.commit();
        result.files << path;
    }
    return result;
}

} // namespace

QString fileName(const TextExportOptions &options)
{
    const QString label = describe(options.table).label;
    switch (options.format) {
    case ExportFormat::Txt:
        return label + QStringLiteral(".txt");
    case ExportFormat::Csv:
        return label + QStringLiteral(".CSV");
    case ExportFormat::Field:
        return label + options.field + tr("字段") + QStringLiteral(".txt");
    case ExportFormat::Categories:
        break;
    }
    return tr("分类导出");
}

namespace {

ExportedFiles write(
    const Dataset &dataset, const TextExportOptions &options, const ExportProgress &progress)
{
    if (options.format == ExportFormat::Field) {
        if (const auto problem = SafeFileName::problem(fileName(options)))
            throw ToolkitError(tr("字段名 %1 不能用作文件名：%2").arg(options.field, *problem),
                ToolkitError::Kind::InvalidValue);
    }
    const Rows rows(dataset, options.allRows);
    switch (options.format) {
    case ExportFormat::Txt:
        return exportTxt(dataset, rows, options, progress);
    case ExportFormat::Csv:
        return exportCsv(dataset, rows, options, progress);
    case ExportFormat::Field:
        return exportField(dataset, rows, options, progress);
    case ExportFormat::Categories:
        break;
    }
    return exportCategories(dataset, rows, options, progress);
}

} // namespace

Outcome<ExportedFiles> run(
    const Dataset &dataset, const TextExportOptions &options, const ExportProgress &progress)
{
    try {
        return Outcome<ExportedFiles>::success(write(dataset, options, progress));
    } catch (const ToolkitError &error) {
        return Outcome<ExportedFiles>::failed(OutcomeFailure::of(error));
    }
}

QString notice(const TextExportOptions &options)
{
    const QString label = describe(options.table).label;
    switch (options.format) {
    case ExportFormat::Txt:
        return tr("导出所有的%1数据成功").arg(label);
    case ExportFormat::Csv:
        return tr("导出%1【CSV格式】成功").arg(label);
    case ExportFormat::Field: {
        QString name = fileName(options);
        name.chop(4); // ".txt"
        return tr("导出的%1名字成功").arg(name);
    }
    case ExportFormat::Categories:
        break;
    }
    return tr("导出物品分类成功");
}

} // namespace TextExport
