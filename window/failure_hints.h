#pragma once

#include <QString>
#include <QStringList>

// What FFmpeg's common errors mean to someone who has never read its output.
namespace window {

// The plain-words reason for the first entry of the table that one of lines
// (the converter's last lines, the status text among them) matches; empty
// when none does. The more telling errors come first in the table: an
// incomplete file also makes FFmpeg say it found invalid data.
QString FailureHint(const QStringList& lines);

// The index of the first line that tells of an error: one the table knows,
// or one that says error, failed, invalid, cannot, unable, not found or
// denied. -1 when no line does.
qsizetype FirstErrorLine(const QStringList& lines);

}  // namespace window
