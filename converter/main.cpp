#include <cstdlib>
#include <iostream>

#include "converter/converter_tool.h"
#include "converter/temporary_registry.h"

int main(int argc, char** argv) {
    converter::ToolSettings settings;
    settings.fixedFfmpegPath = QUORVANE_FFMPEG_PATH;
    settings.searchPath = std::getenv("PATH");
    settings.temporaryRegistry = converter::TemporaryRegistry::DefaultFolder(
        std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    return converter::RunConverter({argv + 1, argv + argc}, settings, std::cerr);
}
