// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/systemerror.h"
#include "cli/importcommand.h"

#include "cli/backupcommand.h"

#include "cli/clicommands.h"
#include "cli/commandline.h"
#include "cli/dumpcommand.h"
#include "cli/failurereason.h"
#include "common/toolkiterror.h"
#include "data/dataset.h"
#include "data/storage/storageform.h"
#include "data/tabledescriptor.h"
#include "exchange/gbktextfile.h"
#include "exchange/importerrorlist.h"
#include "exchange/writablefolder.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace ImportCommand {

namespace {

const QString Prefix = QStringLiteral("dbeditor-cli import: ");

int usage(QTextStream &err, const QString &problem)
{
    err << Prefix << problem << '\n'
        << "Usage: dbeditor-cli import " << QString::fromUtf16(synopsis) << '\n';
    return CliExit::Usage;
}

int failure(QTextStream &err, QString reason)
{
    // The notices are written for message boxes; a terminal wants plain line feeds.
    err << Prefix << reason.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << '\n';
    return CliExit::Failure;
}

} // namespace

ImportBackup backupStep(const DumpCommand::TableOptions &table)
{
    // The import's backup is the editor's: a time-stamped folder under Back, prefix "导入_".
    const BackupSource source = BackupCommand::sourceFor(
        table.directory, StorageForms::fromName(table.form).value_or(StorageForm::Paradox),
        table.file);
    return [source]() -> std::optional<QString> {
        const BackupResult result = DatabaseBackup::AutoBack(source, QStringLiteral("导入_"));
        if (result.ok)
            return std::nullopt;
        return result.error;
    };
}

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    const auto line = CommandLine::parse(args,
        {QStringLiteral("--dir"), QStringLiteral("--form"), QStringLiteral("--file"),
            QStringLiteral("--table"), QStringLiteral("--input"), QStringLiteral("--errors")},
        {QStringLiteral("--empty"), QStringLiteral("--overwrite-idx"), QStringLiteral("--backup")},
        error);
    if (!line)
        return usage(err, error);
    if (const auto missing = line->missing(
            {QStringLiteral("--dir"), QStringLiteral("--table"), QStringLiteral("--input")}))
        return usage(err, QStringLiteral("%1 is required").arg(*missing));

    DumpCommand::TableOptions table;
    table.directory = line->value(QStringLiteral("--dir"));
    if (line->has(QStringLiteral("--form"))) {
        table.form = line->value(QStringLiteral("--form"));
        table.formNamed = true;
    }
    table.table = line->value(QStringLiteral("--table"));
    table.file = line->value(QStringLiteral("--file"));
    if (!StorageForms::fromName(table.form))
        return usage(err, QStringLiteral("--form must be paradox, access or sqlite"));
    const auto kind = tableNamed(table.table);
    if (!kind)
        return usage(err, QStringLiteral("--table must be StdItems, Monster or Magic"));

    TextImportOptions options;
    options.table = *kind;
    options.emptyFirst = line->flag(QStringLiteral("--empty"));
    options.overwriteByIdx = line->flag(QStringLiteral("--overwrite-idx"));
    if (options.overwriteByIdx && options.table != TableId::Items)
        return usage(err, QStringLiteral("--overwrite-idx applies to the table StdItems only"));
    if (options.overwriteByIdx && options.emptyFirst)
        return usage(err, QStringLiteral("--overwrite-idx and --empty cannot be used together"));

    const QString inputPath = line->value(QStringLiteral("--input"));
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly))
        return failure(err,
            QStringLiteral("无法读取文件 %1：%2")
                .arg(QDir::toNativeSeparators(inputPath), SystemError::explained(input.errorString())));
    const ImportText text = ImportParser::prepareFile(input.readAll());
    if (text.status == ImportText::Status::Empty)
        return failure(err, QStringLiteral("请导入或粘贴数据后再进行操作！"));
    if (text.status == ImportText::Status::NoSeparator)
        return failure(
            err, QStringLiteral("内含非标准的分隔符，请检查后再导入！ 请修改分隔符，再进行导入"));

    std::unique_ptr<Dataset> dataset;
    try {
        dataset = DumpCommand::openTable(table);
    } catch (const ToolkitError &e) {
        return failure(err, failureReason(e.kind()) + QStringLiteral(": ") + e.message());
    }
    if (line->flag(QStringLiteral("--backup")))
        options.backup = backupStep(table);

    const TextImportResult result = TextImport::run(*dataset, text, options);
    if (!result.completed)
        return failure(err, TextImport::failureNotice(options.table, result));
    out << TextImport::successNotice(options.table)
        << QStringLiteral(": %1 appended, %2 updated, %3 values rejected")
               .arg(result.appended)
               .arg(result.updated)
               .arg(result.errorLines.size())
        << '\n';
    if (result.errorLines.isEmpty())
        return CliExit::Success;

    QString errorsPath = line->value(QStringLiteral("--errors"));
    if (errorsPath.isEmpty())
        errorsPath = QDir(WritableFolder::defaultFolder().folder)
                         .filePath(ImportErrorList::fileName(options.table));
    try {
        ImportErrorList::save(errorsPath, result.errorLines);
    } catch (const ToolkitError &e) {
        return failure(err, QStringLiteral("导入已完成，但错误信息未能保存：%1").arg(e.message()));
    }
    out << QStringLiteral("errors: ") << GbkTextFile::shown(errorsPath) << '\n';
    return CliExit::Success;
}

} // namespace ImportCommand
