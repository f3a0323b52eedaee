#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/preset_table.h"
#include "tests/support/process_support.h"

// What the tests on real media share: FFmpeg run as the tests make their
// inputs with it, and the options of a preset as the tool gets them.
namespace media_support {

// FFmpeg on the path, never reading standard input, replacing its output,
// its log in `log`.
inline test_support::ProcessResult Ffmpeg(const std::vector<std::string>& arguments,
                                          const std::filesystem::path& log) {
    std::vector<std::string> all = {"-nostdin", "-hide_banner", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return test_support::RunProgram(test_support::ProgramOnPath("ffmpeg"), all, {}, log);
}

// The design's options of the preset called name, one word each.
inline std::vector<std::string> PresetOptions(std::string_view name) {
    for (const test_support::PresetRow& row : test_support::kPresetRows) {
        if (row.name == name) {
            return test_support::SplitWords(std::string(row.options));
        }
    }
    ADD_FAILURE() << "no preset " << name;
    return {};
}

}  // namespace media_support
