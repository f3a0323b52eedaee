#include <cstdlib>
#include <iostream>

#include "converter/converter_tool.h"

int main(int argc, char** argv) {
    converter::ToolSettings settings;
    settings.fixedFfmpegPath = QUORVANE_FFMPEG_PATH;
    settings.searchPath = std::getenv("PATH");
    return converter::RunConverter({argv + 1, argv + argc}, settings, std::cerr);
}
