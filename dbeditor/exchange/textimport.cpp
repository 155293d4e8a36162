// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/textimport.h"

#include "common/toolkiterror.h"
#include "data/dataset.h"
#include "exchange/importerrorlist.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <optional>

namespace TextImport {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TextImport", text);
}

/// One import run: the dataset with its filters lifted, inside one bulk group.
class Run
{
public:
    Run(Dataset &dataset, const TextImportOptions &options, const ImportProgress &progress,
        ImportedRows &result)
        : m_dataset(dataset)
        , m_options(options)
        , m_progress(progress)
        , m_result(result)
        , m_fields(dataset.fields())
        , m_items(options.table == TableId::Items)
        , m_overwrite(m_items && options.overwriteByIdx)
    {
    }

    void emptyTable()
    {
        // One write: the storage checks the rows and empties the table at once.
        const int count = m_dataset.storedRowCount();
        report(ImportPhase::Emptying, 0, count);
        m_dataset.removeAll();
        report(ImportPhase::Emptying, count, count);
    }

    void importRows(const ImportText &text)
    {
        if (m_overwrite) {
            for (int i = 0; i < m_dataset.storedRowCount(); ++i)
                m_byIdx.insert(m_dataset.storedTextAt(i, 0), i); // the first row of an Idx wins
        }
        const qint64 total = text.lines.size();
        report(ImportPhase::Importing, 0, total);
        for (const QString &line : text.lines) {
            const bool quoted = ImportParser::split(line, text.separator, m_values, m_unescaped);
            ++m_line;
            // Read without quoting, a separator after a stray quote shifts the values after it.
            if (!quoted && m_values.size() != m_dataset.fieldCount())
                m_result.errorLines << ImportErrorList::countLine(
                    m_options.table, valueTexts(), m_dataset.fieldCount(), line);
            if (m_overwrite)
                overwriteLine();
            else
                appendLine(std::nullopt);
            report(ImportPhase::Importing, m_line, total);
        }
    }

    int line() const { return m_line; }

private:
    void report(ImportPhase phase, qint64 done, qint64 total) const
    {
        if (m_progress)
            m_progress(phase, done, total);
    }

    QStringList valueTexts() const
    {
        QStringList texts;
        for (const QStringView value : m_values)
            texts << value.toString();
        return texts;
    }

    void addError(int field, const QString &text)
    {
        m_result.errorLines << ImportErrorList::line(
            m_options.table, valueTexts(), m_dataset.fieldCount(), m_fields.at(field).name, text);
    }

    /// Sets field `field` of the row being edited; false (with an error line) when the field
    /// rejects the text.
    bool assign(int field, QStringView text)
    {
        if (!ImportParser::isStorable(text)) {
            addError(field, text.toString());
            return false;
        }
        const Field &target = m_fields.at(field);
        // A number, flag or date is read from the line itself; text is kept by the row, so it
        // gets its own copy.
        const bool kept = target.type == FieldType::Alpha || target.type == FieldType::Text
            || target.type == FieldType::Blob;
        try {
            m_dataset.setFieldText(
                field, kept ? text.toString() : QString::fromRawData(text.data(), text.size()));
            return true;
        } catch (const ToolkitError &error) {
            if (error.kind() != ToolkitError::Kind::InvalidValue)
                throw;
            addError(field, text.toString());
            return false;
        }
    }

    /// Appends the line as a new row; an item takes `idx`, or the row count when there is none.
    void appendLine(const std::optional<QString> &idx)
    {
        const int count = m_dataset.recordCount();
        const int end = std::min(int(m_values.size()), m_dataset.fieldCount());
        m_dataset.append();
        int first = 0;
        if (m_items) {
            assign(0, idx.value_or(QString::number(count)));
            first = 1;
        }
        for (int f = first; f < end; ++f) {
            if (!assign(f, m_values[f]) && !m_items) {
                // A skill or monster is stored whole or not at all.
                m_dataset.cancel();
                return;
            }
        }
        m_dataset.post();
        ++m_result.appended;
    }

    void overwriteLine()
    {
        const QString idx = m_values.value(0).toString();
        QString key;
        try {
            key = valueText(valueFromText(m_fields.at(0), idx), m_fields.at(0).type);
        } catch (const ToolkitError &error) {
            if (error.kind() != ToolkitError::Kind::InvalidValue)
                throw;
            addError(0, idx);
        }
        const auto found = key.isEmpty() ? m_byIdx.cend() : m_byIdx.constFind(key);
        if (found == m_byIdx.cend()) {
            appendLine(key.isEmpty() ? std::nullopt : std::optional<QString>(key));
            if (!key.isEmpty())
                m_byIdx.insert(key, m_dataset.storedRowCount() - 1);
            return;
        }
        // Filters are lifted, so the row's position is its record number.
        m_dataset.setRecNo(*found + 1);
        const int end = std::min(int(m_values.size()), m_dataset.fieldCount());
        for (int f = 1; f < end; ++f)
            assign(f, m_values[f]);
        m_dataset.post();
        ++m_result.updated;
    }

    Dataset &m_dataset;
    const TextImportOptions &m_options;
    const ImportProgress &m_progress;
    ImportedRows &m_result;
    const QList<Field> m_fields;
    const bool m_items;
    const bool m_overwrite;
    QHash<QString, int> m_byIdx;
    int m_line = 0;
    /// The values of the current line, reused from line to line.
    QList<QStringView> m_values;
    QStringList m_unescaped;
};

QString message(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const ToolkitError *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

ToolkitError::Kind kindOf(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const ToolkitError *>(&error))
        return own->kind();
    return ToolkitError::Kind::General;
}

} // namespace

Outcome<ImportedRows> run(Dataset &dataset, const ImportText &text,
    const TextImportOptions &options, const ImportProgress &progress)
{
    using Result = Outcome<ImportedRows>;
    if (text.status != ImportText::Status::Ready)
        return Result::failed(ToolkitError::Kind::InvalidValue, tr("没有可导入的数据"));
    if (dataset.isReadOnly())
        return Result::failed(ToolkitError::Kind::ReadOnly,
            tr("表 %1 只能读取，不能导入数据").arg(dataset.tableName()));
    if (options.backup) {
        const Outcome<> backup = options.backup();
        if (!backup.ok())
            return Result::failed(
                backup.kind(), tr("备份失败，导入已取消：%1").arg(backup.message()));
    }

    ImportedRows result;
    std::optional<OutcomeFailure> failure;

    const bool filtered = dataset.isFiltered();
    const QString search = dataset.searchText();
    Run work(dataset, options, progress, result);
    dataset.disableControls();
    try {
        if (!search.isEmpty())
            dataset.setSearchText(QString());
        if (filtered)
            dataset.setFiltered(false);
        dataset.beginBulk();
        bool rowsDone = false;
        try {
            if (options.emptyFirst && !(options.overwriteByIdx && options.table == TableId::Items))
                work.emptyTable();
            work.importRows(text);
            rowsDone = true;
            dataset.endBulk();
        } catch (const std::exception &error) {
            // A failure while writing the group out is no line's fault.
            failure = OutcomeFailure {kindOf(error),
                work.line() > 0 && !rowsDone
                    ? tr("第 %1 行：%2").arg(work.line()).arg(message(error))
                    : message(error)};
            try {
                dataset.cancelBulk();
            } catch (const std::exception &reread) {
                failure->message += QStringLiteral("\r\n") + message(reread);
            }
        }
    } catch (const std::exception &error) {
        failure = OutcomeFailure {kindOf(error), message(error)};
    }
    try {
        if (filtered)
            dataset.setFiltered(true);
        if (!search.isEmpty())
            dataset.setSearchText(search);
    } catch (const std::exception &) {
        // A filter that was in force before parses again; should it not, the rows stay shown.
    }
    dataset.enableControls();
    if (failure)
        return Result::failed(*failure);
    return Result::success(result);
}

QString successNotice(TableId table)
{
    return tr("导入%1成功").arg(describe(table).label);
}

QString failureNotice(TableId table, const QString &reason)
{
    // A failed import stores nothing: the group is taken back whole.
    return tr("导入%1失败：%2\r\n已存储 %3 行，数据表保持导入前的内容。")
        .arg(describe(table).label, reason)
        .arg(0);
}

} // namespace TextImport
