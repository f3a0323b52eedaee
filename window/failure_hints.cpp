/*
 * Explains FFmpeg's error lines through a fixed table of phrases and finds the line where the
 * trouble starts. FailureHint goes by the table's order and FirstErrorLine by the order of the
 * lines, so the explanation may stem from a different line than the one found. Both only read
 * their input and keep no state between calls.
 */
#include "window/failure_hints.h"

#include <QRegularExpression>
#include <array>

namespace window {
namespace {

struct Hint {
    // Matched anywhere in a line, case-sensitively, as FFmpeg writes it.
    const char* pattern;
    // Decoded as UTF-8, whereas the pattern is compared as Latin-1, so patterns should stay plain
    // ASCII.
    const char* hint;
};

const char* const kIncomplete =
    "The input file is incomplete: the index at its end is missing, as when a download or a "
    "recording was cut short. Convert a complete copy of the file.";
const char* const kSettings =
    "The encoder refused the settings: the frame size, frame rate, bit rate or sample rate do not "
    "suit it (most video encoders need an even width and height). Choose other values or another "
    "format.";
const char* const kNoEncoder =
    "This FFmpeg has no encoder for the chosen format. Choose another format, or install an "
    "FFmpeg that includes the encoder.";

// Patterns are literal text, not regular expressions, hence the lone parenthesis in "Decoder
// (codec". A new entry's place matters: put above a more specific one, a general phrase like
// "Invalid argument" would hide it.
const std::array kHints{
    Hint{"moov atom not found", kIncomplete},
    Hint{"No space left on device",
         "The disk of the output folder is full. Free some space, or choose another output folder "
         "in Step 2."},
    Hint{"Permission denied",
         "Quorvane may not read the input file or write into the output folder. Choose a folder "
         "of your own in Step 2, or check the file's permissions."},
    Hint{"Unknown encoder", kNoEncoder},
    Hint{"Encoder not found", kNoEncoder},
    Hint{"Decoder (codec",
         "This FFmpeg cannot read the kind of audio or video the input holds. Install an FFmpeg "
         "that reads it."},
    Hint{"does not contain any stream",
         "The result would hold nothing: the input has no audio or video that the chosen format "
         "takes (a video format for a sound file, say). Choose a format that suits the input."},
    Hint{"No such file or directory",
         "The input file or the output folder is not there (any more). Choose the file again in "
         "Step 1 and the folder in Step 2."},
    Hint{"not divisible by 2", kSettings},
    Hint{"Invalid frame size", kSettings},
    Hint{"maybe incorrect parameters such as bit_rate, rate, width or height", kSettings},
    Hint{"Invalid data found when processing input",
         "The input is not a media file that this FFmpeg can read, or it is damaged."},
    Hint{"Invalid argument", kSettings},
};

// Matches whole words in either case: "Error" counts, but "errors" and "error_rate" do not,
// because a letter or underscore follows.
bool SaysError(const QString& line) {
    static const QRegularExpression words(
        QStringLiteral("\\b(error|failed|invalid|cannot|unable|not found|denied)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return words.match(line).hasMatch();
}

// Catches table phrases that hold none of the words SaysError looks for, such as "No space left on
// device" or "Unknown encoder".
bool KnownError(const QString& line) {
    for (const Hint& hint : kHints) {
        if (line.contains(QLatin1String(hint.pattern))) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString FailureHint(const QStringList& lines) {
    for (const Hint& hint : kHints) {
        for (const QString& line : lines) {
            if (line.contains(QLatin1String(hint.pattern))) {
                return QString::fromUtf8(hint.hint);
            }
        }
    }
    return {};
}

// Here the lines are the outer loop, so for that same input the index is 0, the line with "Invalid
// argument".
qsizetype FirstErrorLine(const QStringList& lines) {
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (KnownError(lines[index]) || SaysError(lines[index])) {
            return index;
        }
    }
    return -1;
}

}  // namespace window
