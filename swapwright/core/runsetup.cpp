// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runsetup.h"

#include "common/gbkcodec.h"
#include "core/filewalk.h"

#include <QDir>

#include <optional>

namespace {

// Turns what was typed into either a plan that a worker can run or a refusal that says what is
// wrong. `prepare` cleans the folder and mask, goes through its checks in a fixed order and
// returns at the first that fails, then encodes the texts and fills the parameters of the thread
// the mode needs. `prepareReplaceIn` builds a replace plan in a similar way from a find run's plan
// and a list of files. `createWorker` later picks the thread by the parameters the plan holds, so
// mode and parameters must be set together.
const QString restoreMask = QStringLiteral("*.rpk");

} // namespace

// The alternative held by `parameters` decides, not `mode`: a default-made plan holds the
// variant's first type and would give a ReplaceThread. Without a parent the caller owns the
// worker.
WorkerThread *RunPlan::createWorker(QObject *parent) const
{
    if (const auto *p = std::get_if<ReplaceThread::Parameters>(&parameters))
        return new ReplaceThread(*p, parent);
    if (const auto *p = std::get_if<FindThread::Parameters>(&parameters))
        return new FindThread(*p, parent);
    return new RestoreThread(std::get<RestoreThread::Parameters>(parameters), parent);
}

QString RunSetup::hintTitle()
{
    return tr("提示...");
}

QString RunSetup::errorTitle()
{
    return tr("出错了...");
}

QString RunSetup::caption(RunMode mode)
{
    switch (mode) {
    case RunMode::Replace:
        return tr("Swapwright - 替换结果");
    case RunMode::Find:
        return tr("Swapwright - 查找结果");
    case RunMode::Restore:
        break;
    }
    return tr("Swapwright - 还原结果");
}

QStringList RunSetup::replaceMasks()
{
    return {QStringLiteral("*.txt"), QStringLiteral("*.html"), QStringLiteral("*.htm"),
        QStringLiteral("*.cgi"), QStringLiteral("*.asp"), QStringLiteral("*.php"),
        QStringLiteral("*.php3"), QStringLiteral("*.jsp"), QStringLiteral("*.java"),
        QStringLiteral("*.xml"), QStringLiteral("*.css"), QStringLiteral("*.js"),
        QStringLiteral("*.aspx"), QStringLiteral("*.asa"), QStringLiteral("*.asax"),
        QStringLiteral("*.cs"), QStringLiteral("*.vb"), QStringLiteral("*.vbs"),
        QStringLiteral("*.pas"), QStringLiteral("*.dpr"), QStringLiteral("*.cpp"),
        QStringLiteral("*.c"), QStringLiteral("*.h"), QStringLiteral("*.hpp"),
        QStringLiteral("*.rc"), QStringLiteral("*.reg"), QStringLiteral("*.ini"),
        QStringLiteral("*.diz"), QStringLiteral("*.nfo"), QStringLiteral("*.bat")};
}

// "*.rpk" can be searched but not replaced in: `prepare` refuses it as the mask of a replace.
QStringList RunSetup::findMasks()
{
    return QStringList {QStringLiteral("*.*")} + replaceMasks() + QStringList {restoreMask};
}

Refusal RunSetup::noFilesRefusal(const RunPlan &plan)
{
    return Refusal {hintTitle(), tr("文件夹无[%1]类型文件,操作失败!").arg(plan.mask)};
}

std::variant<RunPlan, Refusal> RunSetup::prepare(const RunInput &input)
{
    RunPlan plan;
    plan.mode = input.mode;
    plan.caption = caption(input.mode);
    plan.folder = NormalizePath(input.folder);
    // A restore ignores the typed mask, which is why the mask checks further down skip that mode.
    plan.mask = input.mode == RunMode::Restore ? restoreMask : cleanMask(input.mask);

    const bool replace = input.mode == RunMode::Replace;
    // Must come before the existence check: QDir takes an empty path as the working directory,
    // which would pass. Blanks alone count as no folder.
    if (plan.folder.trimmed().isEmpty()) {
        switch (input.mode) {
        case RunMode::Replace:
            return Refusal {hintTitle(), tr("请选择需要替换的文件夹!")};
        case RunMode::Find:
            return Refusal {hintTitle(), tr("请选择需要查找的文件夹!")};
        case RunMode::Restore:
            return Refusal {hintTitle(), tr("请选择需要还原的文件夹!")};
        }
    }
    if (!QDir(plan.folder).exists()) {
        switch (input.mode) {
        case RunMode::Replace:
            return Refusal {errorTitle(), tr("需要替换的文件夹无效!")};
        case RunMode::Find:
            return Refusal {errorTitle(), tr("需要查找的文件夹无效!")};
        case RunMode::Restore:
            return Refusal {errorTitle(), tr("需要还原的文件夹无效!")};
        }
    }
    if (replace) {
        // A find goes on with an empty text; only a replace is refused for it.
        if (input.findText.isEmpty())
            return Refusal {errorTitle(), tr("需要查找的内容不能为空!")};
        // The comparison is exact whatever `caseSensitive` says, so replacing "abc" by "ABC" is
        // let through.
        if (input.findText == input.replacement)
            return Refusal {errorTitle(), tr("查找和替换的内容不能相等!")};
    }
    if (input.mode != RunMode::Restore) {
        const QString &mask = plan.mask;
        if (mask.isEmpty())
            return Refusal {errorTitle(), tr("需要查找的文件格式不能为空! 格式如:*.txt")};
        // Also keeps the reads of characters 0 and 1 below in range: "*." has two characters and
        // is refused, "*.c" has three and goes on.
        if (mask.size() <= 2)
            return Refusal {errorTitle(), tr("需要查找的文件格式必须大于3位字符! 格式如:*.txt")};
        // Relies on the mask being in lower case by now, else a typed "*.RPK" would get past.
        if (replace && mask == restoreMask)
            return Refusal {errorTitle(), tr("文件格式不能为\"Swapwright\"的备份文件格式[.rpk]!")};
        if (mask.at(0) != u'*')
            return Refusal {errorTitle(), tr("文件格式的第一个字符必须为\"*\"号! 格式如:*.txt")};
        if (mask.at(1) != u'.')
            return Refusal {errorTitle(), tr("文件格式的第二个字符必须为\".\"号! 格式如:*.txt")};
    }

    // Every file is GBK unless the rule tells UTF-8 files apart. A character without a GBK form
    // can be in no GBK file, and a replacement holding one could not be written to one: with
    // every file GBK the run is refused, else only UTF-8 files can hold such a text.
    const bool detect = input.encoding == EncodingRule::Detect;
    // Both start as present but empty, so that a mode which skips an encoding step below does not
    // look like one whose text has no GBK form.
    std::optional<QByteArray> findBytes = QByteArray();
    std::optional<QByteArray> replacementBytes = QByteArray();
    if (input.mode != RunMode::Restore) {
        findBytes = Gbk::encode(input.findText);
        if (!findBytes && !detect)
            return Refusal {errorTitle(), tr("需要查找的内容含有GBK编码以外的字符!")};
    }
    if (replace) {
        replacementBytes = Gbk::encode(input.replacement);
        if (!replacementBytes && !detect)
            return Refusal {errorTitle(), tr("替换的内容含有GBK编码以外的字符!")};
    }
    // Kept as typed because `prepareReplaceIn` starts from a find run's plan and encodes the text
    // again from here.
    if (input.mode != RunMode::Restore) {
        plan.findText = input.findText;
        plan.replacement = input.replacement;
        plan.caseSensitive = input.caseSensitive;
        plan.encoding = input.encoding;
    }

    switch (input.mode) {
    case RunMode::Replace: {
        // One `arg` call with all three texts fills the places in a single pass. With chained
        // calls a find text of "%3" would itself be overwritten by the replacement.
        plan.titleLine = tr("文件: [ %1 ]    替换字符:[ %2 ] ==> [ %3 ]")
                             .arg(plan.mask, input.findText, input.replacement);
        // Filled by position, so the order must match the struct's members. A text without a GBK
        // form goes in as empty bytes; its UTF-8 form below still carries it.
        ReplaceThread::Parameters parameters {plan.folder, findBytes.value_or(QByteArray()),
            replacementBytes.value_or(QByteArray()), plan.mask, input.caseSensitive, input.backup,
            input.includeSubfolders};
        parameters.encoding = input.encoding;
        parameters.findTextUtf8 = input.findText.toUtf8();
        parameters.replacementUtf8 = input.replacement.toUtf8();
        // Empty replacement bytes can mean a deletion or a replacement without a GBK form; false
        // here marks the second.
        parameters.replacementInGbk = replacementBytes.has_value();
        plan.parameters = parameters;
        break;
    }
    case RunMode::Find: {
        plan.titleLine = tr("查找文件: [ %1 ]    包含字符:[ %2 ]").arg(plan.mask, input.findText);
        // No flag goes with the GBK bytes here: when they are empty but the UTF-8 text is not, the
        // text has no GBK form.
        FindThread::Parameters parameters {plan.folder, findBytes.value_or(QByteArray()), plan.mask,
            input.caseSensitive, input.includeSubfolders};
        parameters.encoding = input.encoding;
        parameters.findTextUtf8 = input.findText.toUtf8();
        parameters.detail = input.detail;
        plan.parameters = parameters;
        break;
    }
    case RunMode::Restore:
        plan.titleLine = tr("还原文件: [ %1 ]").arg(plan.mask);
        plan.parameters = RestoreThread::Parameters {
            plan.folder, input.restore, input.deleteBackups, input.includeSubfolders};
        break;
    }
    return plan;
}

// `find` should come from `prepare`: its folder and mask are copied without a new check. What is
// checked is what a find run lets pass and what the new replacement brings in.
std::variant<RunPlan, Refusal> RunSetup::prepareReplaceIn(
    const RunPlan &find, const QString &replacement, bool backup, const QList<NativePath> &files)
{
    // `prepare` accepts a find run with an empty text, so it has to be caught here.
    if (find.findText.isEmpty())
        return Refusal {errorTitle(), tr("需要查找的内容不能为空!")};
    if (find.findText == replacement)
        return Refusal {errorTitle(), tr("查找和替换的内容不能相等!")};
    // Backups are never rewritten.
    const FileWalk::Filter replaceable {QStringLiteral(".*"), true};
    QList<NativePath> targets;
    // Keeps the order of `files`, and a file listed twice stays listed twice.
    for (const NativePath &file : files) {
        if (replaceable.matches(file.fileName()))
            targets.append(file);
    }
    // Reached with an empty list as well as when the filter turned down each name in it.
    if (targets.isEmpty())
        return Refusal {hintTitle(), tr("请勾选需要替换的文件!")};
    const bool detect = find.encoding == EncodingRule::Detect;
    const std::optional<QByteArray> findBytes = Gbk::encode(find.findText);
    const std::optional<QByteArray> replacementBytes = Gbk::encode(replacement);
    if (!findBytes && !detect)
        return Refusal {errorTitle(), tr("需要查找的内容含有GBK编码以外的字符!")};
    if (!replacementBytes && !detect)
        return Refusal {errorTitle(), tr("替换的内容含有GBK编码以外的字符!")};

    RunPlan plan;
    plan.mode = RunMode::Replace;
    plan.caption = caption(RunMode::Replace);
    plan.folder = find.folder;
    plan.mask = find.mask;
    plan.findText = find.findText;
    plan.replacement = replacement;
    plan.caseSensitive = find.caseSensitive;
    plan.encoding = find.encoding;
    plan.titleLine = tr("文件: [ %1 ]    替换字符:[ %2 ] ==> [ %3 ]")
                         .arg(plan.mask, find.findText, replacement);
    // The final false takes the place of `includeSubfolders`: the targets are named one by one in
    // `parameters.files`, whatever the find run's setting was.
    ReplaceThread::Parameters parameters {plan.folder, findBytes.value_or(QByteArray()),
        replacementBytes.value_or(QByteArray()), plan.mask, find.caseSensitive, backup, false};
    parameters.encoding = find.encoding;
    parameters.findTextUtf8 = find.findText.toUtf8();
    parameters.replacementUtf8 = replacement.toUtf8();
    parameters.replacementInGbk = replacementBytes.has_value();
    parameters.files = targets;
    plan.parameters = parameters;
    return plan;
}
