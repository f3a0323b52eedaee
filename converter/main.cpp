/*
 * Fills the converter's settings from the build-time FFmpeg path and the environment, then runs it
 * on the arguments after the program name, with its result as exit status.
 */
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "converter/converter_tool.h"
#include "converter/temporary_registry.h"
#include "platform/posix/processors.h"

int main(int argc, char** argv) {
    converter::ToolSettings settings;
    settings.fixedFfmpegPath = QUORVANE_FFMPEG_PATH;
    settings.searchPath = std::getenv("PATH");
    settings.temporaryRegistry = converter::TemporaryRegistry::DefaultFolder(
        std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    // Text without a leading number counts as 0; 64 with 8 usable processors becomes 8.
    if (const char* processors = std::getenv("QUORVANE_PROCESSORS")) {
        settings.processors = std::clamp(std::atoi(processors), 0, posix::UsableProcessors());
    }
    if (const char* seconds = std::getenv("QUORVANE_SEGMENT_SECONDS");
        seconds && std::atof(seconds) > 0) {
        settings.segmentSeconds = std::atof(seconds);
    }
    return converter::RunConverter({argv + 1, argv + argc}, settings, std::cerr);
}
