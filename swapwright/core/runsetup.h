// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/findthread.h"
#include "core/replacethread.h"
#include "core/restorethread.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <variant>

/// The three modes of a run.
enum class RunMode { Replace, Find, Restore };

/// What the main window's panel holds when a start button is pressed, as typed.
struct RunInput
{
    RunMode mode = RunMode::Replace;
    QString folder;
    QString findText;
    QString replacement;
    QString mask;
    bool caseSensitive = false;
    bool backup = false;
    bool includeSubfolders = false;
    bool restore = false;
    bool deleteBackups = false;
    EncodingRule encoding = EncodingRule::AllGbk; ///< replace and find
    MatchDetail detail = MatchDetail::Count; ///< find: what the rows say of the occurrences
};

/// A checked run: everything the result window shows and the worker needs.
struct RunPlan
{
    RunMode mode = RunMode::Replace;
    QString folder; ///< normalised
    QString mask; ///< blanks removed, lower case
    QString caption; ///< the result window's caption
    QString titleLine; ///< "当前操作:"
    qsizetype count = -1; ///< the files of the run: counted by the worker, -1 until then
    QString findText; ///< as typed (replace and find)
    QString replacement; ///< as typed (replace)
    bool caseSensitive = false;
    EncodingRule encoding = EncodingRule::AllGbk;
    std::variant<ReplaceThread::Parameters, FindThread::Parameters, RestoreThread::Parameters>
        parameters;

    /// A new worker for this run, not started.
    WorkerThread *createWorker(QObject *parent = nullptr) const;
};

/// Why a run does not start: a warning box.
struct Refusal
{
    QString title;
    QString message;
};

/// The checks of the three start buttons, in their order, and what a run starts with.
class RunSetup final
{
    Q_DECLARE_TR_FUNCTIONS(RunSetup)
public:
    /// The run for `input`, or the first check it fails. The files are counted by the run's
    /// worker, off the window's thread: a run whose count is 0 is refused then
    /// (`noFilesRefusal`).
    static std::variant<RunPlan, Refusal> prepare(const RunInput &input);
    /// The box of a run that found no file to handle.
    static Refusal noFilesRefusal(const RunPlan &plan);
    /// A replace of `find`'s text (a find run's plan) in `files` alone, by the find's case and
    /// encoding rule; or the first check it fails.
    static std::variant<RunPlan, Refusal> prepareReplaceIn(const RunPlan &find,
        const QString &replacement, bool backup, const QList<NativePath> &files);

    /// The replace panel's 30 masks, in order.
    static QStringList replaceMasks();
    /// The find panel's 32 masks: "*.*", the replace masks, "*.rpk".
    static QStringList findMasks();
    /// The result window's caption for a mode.
    static QString caption(RunMode mode);
    /// The warning box titles.
    static QString hintTitle();
    static QString errorTitle();
};
