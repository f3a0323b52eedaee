/*
 * Turns what FFmpeg's demuxers tell of one local file into a description, passing three gates in
 * order: the path, the loading of the libraries, the probe. The first gate that fails gives the
 * reason.
 */
#include "converter/describe.h"

#include <sys/stat.h>

#include <cmath>

#include "converter/invocation.h"
#include "converter/media_probe.h"

namespace converter {

posix::Result<protocol::MediaDescription> DescribeMedia(const std::string& path) {
    const posix::Result<std::string> input = LocalInput(path);
    if (!input) {
        return posix::Failure{input.Error()};
    }
    const posix::Result<DemuxerLibrary> demuxers = DemuxerLibrary::Load();
    if (!demuxers) {
        return posix::Failure{demuxers.Error()};
    }
    const MediaFacts facts = ProbeMedia(*demuxers, *input);
    // A file that opens but holds neither video nor audio fails too; the colon is added only when
    // the probe left a text.
    if (!facts.opened || (!facts.video.present && !facts.audio.present)) {
        return posix::Failure{"the file " + path + " is not media that this FFmpeg reads" +
                              (facts.error.empty() ? std::string() : ": " + facts.error)};
    }
    protocol::MediaDescription description;
    // llround has no defined result for an infinity or NaN; 1.5 seconds becomes 1500000.
    if (facts.seconds && std::isfinite(*facts.seconds)) {
        description.durationUs = std::llround(*facts.seconds * 1e6);
    }
    struct stat status {};
    // A failed stat only leaves the size unset.
    if (stat(input->c_str(), &status) == 0) {
        description.bytes = status.st_size;
    }
    description.width = facts.shape.width;
    description.height = facts.shape.height;
    description.framesPerSecond = facts.shape.framesPerSecond;
    description.channels = facts.shape.channels;
    description.sampleRate = facts.shape.sampleRate;
    return description;
}

}  // namespace converter
