// FFmpeg's listings asked with a time limit: an FFmpeg that never answers is
// given up, and killed, instead of holding up whoever asked.
#include "converter/ffmpeg_listing.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/process_support.h"

namespace {

using test_support::ProcessAlive;
using test_support::ReadFile;
using test_support::TemporaryDirectory;
using test_support::WriteFile;

// Short, since only stand-ins that never end are given it.
constexpr std::chrono::milliseconds kShortLimit{200};

struct SilentCase {
    const char* name;
    // Shell lines after the stand-in has written its process id.
    std::string script;
};

void PrintTo(const SilentCase& c, std::ostream* out) {
    *out << c.name;
}

class SilentFfmpeg : public ::testing::TestWithParam<SilentCase> {
  protected:
    std::string StandIn() {
        const auto path = dir_.Path() / "ffmpeg";
        WriteFile(path, "#!/bin/sh\necho $$ > '" + PidFile() + "'\n" + GetParam().script);
        chmod(path.c_str(), 0700);
        return path.string();
    }
    std::string PidFile() const { return (dir_.Path() / "pid").string(); }

    TemporaryDirectory dir_;
};

TEST_P(SilentFfmpeg, IsGivenUpAsUnknownAndKilled) {
    EXPECT_FALSE(converter::ListCodecs(StandIn(), kShortLimit).has_value());
    EXPECT_FALSE(ProcessAlive(std::stoi(ReadFile(PidFile()))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentFfmpeg,
    ::testing::Values(SilentCase{"NeverWrites", "exec sleep 1000\n"},
                      SilentCase{"WritesPartThenWaits", "echo 'Encoders:'\nexec sleep 1000\n"},
                      SilentCase{"ClosesItsOutputButLivesOn", "exec >&-\nexec sleep 1000\n"},
                      SilentCase{"ListsEncodersButNotCodecs",
                                 "case \"$*\" in *-encoders*) exit 0;; esac\nexec sleep 1000\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
