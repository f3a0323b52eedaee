#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/subtitle_tracks.h"
#include "platform/posix/result.h"

// What the tool needs to know of a media file to judge a conversion, and of
// an input to choose its subtitle tracks. FFmpeg's log tells most of it (see
// ffmpeg_log_facts.h); what it leaves open is read here with FFmpeg's own
// demuxers inside the tool: a second process per file would cost more than a
// short conversion.
namespace converter {

struct StreamFacts {
    bool present = false;
    // The longest stream of this kind, when the file tells.
    std::optional<double> seconds;
};

// What the first video and the first sound stream say of themselves, where
// the file tells.
struct MediaShape {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<double> framesPerSecond;
    std::optional<int> channels;
    std::optional<int> sampleRate;
};

struct MediaFacts {
    bool opened = false;
    // FFmpeg's reason when the file could not be opened.
    std::string error;
    std::optional<double> seconds;
    // True when the length comes from timestamps or headers; false when
    // FFmpeg only estimated it from the bit rate (a VBR MP3 without a header).
    // A cut WAV has the length its header declares (see declared_length.h).
    bool secondsTrusted = false;
    // Cover pictures do not count as video.
    StreamFacts video;
    StreamFacts audio;
    MediaShape shape;
    // In the file's order; FFmpeg's log tells no titles.
    std::vector<SubtitleTrack> subtitles;
};

struct DemuxerFunctions;

// FFmpeg's demuxer libraries (and the codec library they load anyway, for its
// names of codecs), loaded at run time and only when needed: a load costs
// some 40 ms of processor time, linked in they would cost every start of the
// tool some 60 ms before FFmpeg itself could start.
class DemuxerLibrary {
  public:
    static posix::Result<DemuxerLibrary> Load();
    DemuxerLibrary(DemuxerLibrary&& other) noexcept;
    DemuxerLibrary& operator=(DemuxerLibrary&&) = delete;
    DemuxerLibrary(const DemuxerLibrary&) = delete;
    DemuxerLibrary& operator=(const DemuxerLibrary&) = delete;
    ~DemuxerLibrary();

    const DemuxerFunctions& Functions() const { return *functions_; }

  private:
    DemuxerLibrary(void* format, void* codec, void* util,
                   std::unique_ptr<DemuxerFunctions> functions);

    void* format_ = nullptr;
    void* codec_ = nullptr;
    void* util_ = nullptr;
    std::unique_ptr<DemuxerFunctions> functions_;
};

// A cut WAV at `path` is as long as its header says, the part that is
// missing included: then the result of its remains is found short, as that of
// any damaged input.
void AddDeclaredLength(const std::string& path, MediaFacts& facts);

// Opens `path` as a local file only, never through another protocol, and
// never blocks on a FIFO or a device: those are refused unopened. Reading
// ends early once `stop` (when given) says so.
MediaFacts ProbeMedia(const DemuxerLibrary& library, const std::string& path,
                      const std::function<bool()>& stop = {});

}  // namespace converter
