// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/generationoptions.h"

#include <QList>
#include <QString>

#include <map>

class TableStorage;

/// Makes the tables of a GEE or GOM server in one storage form, in the "Gee" or "Gom" folder of
/// the server directory, and on request copies the rows of the open tables into them; for
/// Paradox tables it then puts each filled table in place of the live one.
///
/// Everything that can be refused (a missing live table, a target that is already there, a
/// conversion while the editor works on another form) is refused before anything is created;
/// a run that fails later removes the engine folder it made when nothing it made is left in it.
/// Rows are read from the live tables' storage, whatever a view of them shows. GUI thread or a
/// tool's main thread; the progress callback runs on it.
class DatabaseGenerator final
{
public:
    explicit DatabaseGenerator(GenerationOptions options);

    /// Runs the generation. Never throws: a refusal or an error comes back as the failure, with
    /// the error's kind (Unsupported: the engine has no layout in that storage form; Missing,
    /// see isMissingServer; a refusal before anything was made; an error where the run stopped).
    Outcome<GeneratedDatabase> run();

    /// True for the failure that nothing was tried because the server directory does not
    /// exist: the editor notifies it where it shows every other failure in a box.
    static bool isMissingServer(const OutcomeFailure &failure);

    /// The folder of the engine inside `serverDirectory` ("Gee" or "Gom"), as it exists on disk.
    static QString targetFolder(const QString &serverDirectory, Engine engine);

private:
    struct SourceTable
    {
        QList<Field> fields;
        QList<Row> rows;
    };

    Outcome<> checkConversion() const;
    void generateParadox(const QString &folder);
    void convertParadox(const QString &table, const QString &newPath);
    Outcome<> generateSqlite(const QString &folder);
    Outcome<> generateAccess(const QString &folder);
    std::map<QString, SourceTable> readSources() const;
    void copyRows(const QString &table, const SourceTable &source, TableStorage &target);
    void report(GenerationProgress::Step step, const QString &table, const QString &path,
        qsizetype row = 0, qsizetype rows = 0, int fields = 0) const;
    QString livePath(const QString &table) const;

    GenerationOptions m_options;
    GeneratedDatabase m_done;
};
