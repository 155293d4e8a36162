// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Builds the annotation lines of the client's minimap file MapDesc1.dat.
namespace Annotation {

/// The comment line that heads every generated block (without its line end).
inline constexpr char16_t commentLine[] = u";请将以下内容复制到您的客户端补丁[MapDesc1.dat]中...";

/// Which mode digits a block holds: one mode, or both ("0" then "1").
enum class Modes { FullMap, Local, Dual };

/// The fields of one annotation, taken as typed: nothing is trimmed, checked or escaped.
struct Fields
{
    QString mapName;
    QString x;
    QString y;
    QString radarName;
    QString colourText;
};

/// The colour text of a Windows colour value 0x00BBGGRR: "$" and upper-case hexadecimal, with
/// two- and four-digit values padded to six; the client reads any length, so other lengths
/// (black is "$0") stay unpadded.
QString colourText(quint32 windowsColour);

/// The block the generate button appends: the comment line, then one line per mode digit, each
/// ended by CR LF.
QString block(const Fields &fields, Modes modes);

} // namespace Annotation
