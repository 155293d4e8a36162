// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/outcome.h"
#include "common/toolkiterror.h"

#include <QString>
#include <QStringView>

class QTextStream;

/// The word a script can test for at the start of a refusal on stderr: conflict, locked,
/// read-only, damaged, bad value, missing or failed.
QString failureReason(ToolkitError::Kind kind);

/// How every command reports a refusal or failure: "dbeditor-cli COMMAND: WORD: MESSAGE" on
/// `err`, WORD the failureReason of `kind`, line breaks of the message as plain line feeds.
/// Returns CliExit::Failure.
int printFailure(
    QTextStream &err, QStringView command, ToolkitError::Kind kind, const QString &message);
int printFailure(QTextStream &err, QStringView command, const OutcomeFailure &failure);
