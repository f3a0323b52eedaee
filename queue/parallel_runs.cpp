/*
 * Estimates from the name of a run's video encoder how many processors it keeps busy, and how many
 * such runs fill the machine.
 */
#include "queue/parallel_runs.h"

#include <QString>
#include <algorithm>

#include "platform/posix/processors.h"
#include "presets/preset_catalogue.h"

namespace queue {
namespace {

// The old names of the presets ("h264") and today's (FFmpeg's encoders).
constexpr const char* kManyThreadEncoders[] = {"h264",       "libx264",   "libx264rgb", "hevc",
                                               "libx265",    "vp9",       "libvpx-vp9", "av1",
                                               "libaom-av1", "libsvtav1", "librav1e"};

bool UsesManyThreads(const QString& videoCodec) {
    return std::any_of(std::begin(kManyThreadEncoders), std::end(kManyThreadEncoders),
                       [&](const char* name) { return videoCodec == QLatin1String(name); });
}

}  // namespace

int ProcessorsPerRun(const engine::ConversionRequest& request) {
    const presets::Preset* preset = presets::FindPreset(request.preset);
    QString videoCodec;
    // The custom format takes its encoder from the Combo2 text, trimmed because names are compared
    // whole. An unknown preset, or one without a video codec, leaves the name empty, which matches
    // no encoder and counts as 1.
    if (preset != nullptr && preset->Custom) {
        videoCodec = request.customControls.Combo2.trimmed();
    } else if (preset != nullptr && preset->Settings.VideoCodec != nullptr) {
        videoCodec = QLatin1String(preset->Settings.VideoCodec);
    }
    return UsesManyThreads(videoCodec) ? kManyThreadProcessors : 1;
}

int ParallelRunsFor(int onlineProcessors, int processorsPerRun) {
    // The division rounds up: 6 processors at 4 a run give (6 + 3) / 4 = 2 runs. Raising the share
    // to at least 1 rules out a division by zero.
    const int share = std::max(1, processorsPerRun);
    return std::max(1, (onlineProcessors + share - 1) / share);
}

int OnlineProcessors() {
    return posix::UsableProcessors();
}

}  // namespace queue
