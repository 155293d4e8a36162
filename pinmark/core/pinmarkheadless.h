// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// Pinmark without its window: the block for one annotation, for scripts.
namespace Headless {

/// What a headless run produced: the bytes for stdout, a text for stderr and the exit status
/// (0 done or usage asked for, 1 the block has no GBK form, 2 bad options).
struct Outcome
{
    int exitCode = 0;
    QByteArray out;
    QString err;
};

/// Whether the arguments ask for the usage text (--help or -h): printed, exit status 0.
bool isHelpRequest(const QStringList &args);

/// Runs `--map NAME --x X --y Y --radar NAME (--colour 0xBBGGRR | --colour-text TEXT)
/// (--mode 0|1 | --dual) [--gbk]`.
Outcome run(const QStringList &args);

/// The usage text printed with an option error.
QString usage();

} // namespace Headless
