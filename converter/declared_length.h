#pragma once

#include <optional>
#include <string>

// FFmpeg fits a WAV file's length to the file's size, so a cut WAV reads as a
// shorter, whole one. Its header still says how much sound there was; read
// here without FFmpeg and without trusting any size it gives.
//
// Of the other formats whose header gives a length, AIFF (the frame count of
// its COMM chunk), Sun AU and FLAC are kept by FFmpeg itself; WAV (RIFF and
// RF64) is the one it bends.
namespace converter {

// The length in seconds the header of the WAV file at `path` declares, when
// the file ends before the sound data its header declares. Nothing for a
// whole file, a streamed one (data size 0 or 0xFFFFFFFF), one that is no WAV
// or cannot be read, and one whose sizes are not to be made sense of.
std::optional<double> CutShortWavLength(const std::string& path);

}  // namespace converter
