#pragma once

#include <optional>
#include <string_view>

#include "converter/media_probe.h"

// What FFmpeg's own log says of its input and of the output it set up, so
// that judging a conversion needs no second load of FFmpeg's libraries.
//
// Only lines that begin as FFmpeg begins its own are read: at "-loglevel
// level+info" each message starts with "[info] " (or its context in brackets).
// A tag's value that holds a line break goes on after FFmpeg's own indent, so
// it cannot pass for a line of FFmpeg's; the length is the last "Duration:"
// before the first stream, which the tags of the streams follow. A tag's name
// is written whole: one that holds a line break can mislead the judgement of
// its own file, nothing else. A file name is written whole too, so the caller
// does not read the log of one that holds a line break (LogCanDescribe).
namespace converter {

// False for a file name that would break the lines FFmpeg describes it in.
bool LogCanDescribe(std::string_view path);

class FfmpegLogFacts {
  public:
    // One whole line of the log, with or without its line break.
    void Feed(std::string_view line);

    // The input as FFmpeg opened it, once it has told its length (a time or
    // "N/A"); empty before, and for a log that never says.
    std::optional<MediaFacts> Input() const;
    // The output's streams as FFmpeg set them up, lasting `writtenSeconds`
    // (FFmpeg's last progress time); empty when it described no output.
    std::optional<MediaFacts> Output(double writtenSeconds) const;

  private:
    enum class Section { BeforeInput, Input, BetweenFiles, Output, AfterOutput };

    void FeedDescription(std::string_view text);

    Section section_ = Section::BeforeInput;
    MediaFacts input_;
    bool inputLengthTold_ = false;
    bool inputStreamSeen_ = false;
    bool estimated_ = false;
    MediaFacts output_;
    bool outputTold_ = false;
};

}  // namespace converter
