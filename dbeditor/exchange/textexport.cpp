// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/textexport.h"

#include "common/csvfield.h"
#include "common/gbkcodec.h"
#include "common/toolkiterror.h"
#include "data/dataset.h"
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

const QString lineEnd = QStringLiteral("\r\n");

/// Rows encoded in one piece: one encoder per piece instead of one per value.
constexpr int rowsPerPiece = 2048;

/// Blanks and control characters off both ends, as the TXT export writes its values.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

/// A CSV value. A ";" is quoted as well: the import takes ";" for the separator wherever it
/// stands unquoted in the first line.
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
    /// Every field's text of a row, cheaper than text() field by field.
    QStringList texts(int row) const
    {
        return m_all ? m_dataset.storedRowTexts(row) : m_dataset.rowTexts(row);
    }

private:
    const Dataset &m_dataset;
    bool m_all;
};

/// A value that has no GBK form: which row (1-based, in export order), which field, what text.
struct Culprit
{
    int row = 0;
    QString field;
    QString text;
};

[[noreturn]] void refuse(const QString &path, const Culprit &culprit)
{
    throw ToolkitError(tr("第 %1 行的字段 %2 含有GBK无法表示的字符，文件 %3 未写出：%4")
                           .arg(culprit.row)
                           .arg(culprit.field, GbkTextFile::shown(path), culprit.text),
        ToolkitError::Kind::InvalidValue);
}

/// Lines going into one file, encoded in pieces. `fields` lists the fields a line is made of,
/// so a text without a GBK form can be traced to its row and field.
class LineWriter
{
public:
    LineWriter(const QString &path, const Rows &rows, const Dataset &dataset, QList<int> fields)
        : m_file(path)
        , m_rows(rows)
        , m_dataset(dataset)
        , m_fields(std::move(fields))
    {
    }

    /// A line that is not made of a row (the CSV header).
    void addText(const QString &line)
    {
        m_piece += line;
        m_piece += lineEnd;
    }

    void addRow(int row, const QString &line)
    {
        m_piece += line;
        m_piece += lineEnd;
        m_pieceRows.append(row);
        if (m_pieceRows.size() >= rowsPerPiece)
            writePiece();
    }

    void commit()
    {
        writePiece();
        m_file.commit();
    }

private:
    void writePiece()
    {
        if (m_piece.isEmpty())
            return;
        if (!m_file.append(m_piece))
            refuse(m_file.path(), culprit());
        m_piece.clear();
        m_pieceRows.clear();
    }

    Culprit culprit() const
    {
        for (const int row : m_pieceRows) {
            for (const int field : m_fields) {
                const QString text = m_rows.text(row, field);
                if (!Gbk::encode(text))
                    return {row + 1, m_dataset.fields().at(field).name, text};
            }
        }
        // Field names and the decoration texts were checked before; what is left is a header.
        return {0, tr("(表头)"), QString()};
    }

    GbkTextFile m_file;
    const Rows &m_rows;
    const Dataset &m_dataset;
    QList<int> m_fields;
    QString m_piece;
    QList<int> m_pieceRows;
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
            tr("表 %1 中没有字段 %2").arg(dataset.tableName(), name), ToolkitError::Kind::Missing);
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

TextExportResult exportTxt(const Dataset &dataset, const Rows &rows,
    const TextExportOptions &options, const ExportProgress &progress)
{
    QList<int> shown;
    for (int f = 0; f < dataset.fieldCount(); ++f) {
        if (!options.hiddenFields.value(f, false))
            shown << f;
    }
    const QString path = pathIn(options.folder, fileName(options));
    LineWriter writer(path, rows, dataset, shown);
    TextExportResult result;
    const int count = rows.count();
    QString line;
    for (int row = 0; row < count; ++row) {
        if (rows.skipped(row))
            continue;
        line.clear();
        const QStringList texts = rows.texts(row);
        for (const int f : std::as_const(shown)) {
            line += trimBlanks(texts.at(f));
            line += options.separator;
        }
        writer.addRow(row, line);
        ++result.rows;
        report(progress, row + 1, count);
    }
    writer.commit();
    result.files << path;
    return result;
}

TextExportResult exportCsv(const Dataset &dataset, const Rows &rows,
    const TextExportOptions &options, const ExportProgress &progress)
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
    LineWriter writer(path, rows, dataset, all);
    writer.addText(header.join(u','));
    TextExportResult result;
    const int count = rows.count();
    QString line;
    for (int row = 0; row < count; ++row) {
        if (rows.skipped(row))
            continue;
        line.clear();
        const QStringList texts = rows.texts(row);
        for (const int f : std::as_const(all)) {
            if (f > 0)
                line += u',';
            line += csvValue(texts.at(f));
        }
        writer.addRow(row, line);
        ++result.rows;
        report(progress, row + 1, count);
    }
    writer.commit();
    result.files << path;
    return result;
}

TextExportResult exportField(const Dataset &dataset, const Rows &rows,
    const TextExportOptions &options, const ExportProgress &progress)
{
    const int field = fieldOf(dataset, options.field);
    checkDecoration(options);
    const QString path = pathIn(options.folder, fileName(options));
    LineWriter writer(path, rows, dataset, {field});
    TextExportResult result;
    const int count = rows.count();
    for (int row = 0; row < count; ++row) {
        if (rows.skipped(row))
            continue;
        writer.addRow(row, options.before + rows.text(row, field) + options.after);
        ++result.rows;
        report(progress, row + 1, count);
    }
    writer.commit();
    result.files << path;
    return result;
}

TextExportResult exportCategories(const Dataset &dataset, const Rows &rows,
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
    TextExportResult result;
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
        LineWriter writer(path, rows, dataset, {name});
        for (const int row : std::as_const(members[c]))
            writer.addRow(row, options.before + rows.text(row, name) + options.after);
        writer.commit();
        result.files << path;
    }
    return result;
}

} // namespace

QString fileName(const TextExportOptions &options)
{
    const QString label = ExchangeTables::label(options.table);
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

TextExportResult run(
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

QString notice(const TextExportOptions &options)
{
    const QString label = ExchangeTables::label(options.table);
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
