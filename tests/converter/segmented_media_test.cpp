// A video converted in segments against the same preset in one piece, with
// the real FFmpeg on a short clip, cutting forced by a short segment length.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "converter/legacy_options.h"
#include "converter/segment_plan.h"
#include "tests/support/preset_table.h"
#include "tests/support/process_support.h"

namespace {

using test_support::ProcessResult;
using test_support::TemporaryDirectory;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// Three segments of the 4 s clip, where the machine has three processors.
constexpr int kProcessors = 3;
const std::string kCut = "QUORVANE_PROCESSORS=" + std::to_string(kProcessors);
const std::string kSegmentSeconds = "QUORVANE_SEGMENT_SECONDS=1";
const std::string kOnePiece = "QUORVANE_PROCESSORS=0";
constexpr double kFrameSeconds = 1001 / 30000.0;
constexpr double kSoundTolerance = 0.050;
constexpr double kPsnrTolerance = 0.5;
constexpr char kPrecious[] = "an earlier conversion";

ProcessResult Ffmpeg(const Words& arguments, const fs::path& log) {
    Words all = {"-nostdin", "-hide_banner", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return test_support::RunProgram(test_support::ProgramOnPath("ffmpeg"), all, {}, log);
}

Words PresetOptions(std::string_view name) {
    for (const test_support::PresetRow& row : test_support::kPresetRows) {
        if (row.name == name) {
            return test_support::SplitWords(std::string(row.options));
        }
    }
    ADD_FAILURE() << "no preset " << name;
    return {};
}

struct Packet {
    double pts = 0;
    double duration = 0;
};

// The packets of one stream ("v:0", "a:0") of a file, in display order.
std::vector<Packet> Packets(const fs::path& file, const std::string& stream, const fs::path& log) {
    const ProcessResult probe =
        test_support::RunProgram(test_support::ProgramOnPath("ffprobe"),
                                 {"-v", "error", "-select_streams", stream, "-show_entries",
                                  "packet=pts_time,duration_time", "-of", "csv=p=0", file},
                                 {}, log);
    EXPECT_EQ(probe.status, 0) << probe.output;
    std::vector<Packet> packets;
    std::istringstream lines(probe.output);
    for (std::string line; std::getline(lines, line);) {
        Packet packet;
        const std::size_t comma = line.find(',');
        packet.pts = std::atof(line.substr(0, comma).c_str());
        if (comma != std::string::npos) {
            packet.duration = std::atof(line.substr(comma + 1).c_str());
        }
        packets.push_back(packet);
    }
    std::sort(packets.begin(), packets.end(),
              [](const Packet& a, const Packet& b) { return a.pts < b.pts; });
    return packets;
}

double Length(const std::vector<Packet>& packets) {
    return packets.empty() ? 0 : packets.back().pts + packets.back().duration - packets.front().pts;
}

// The PSNR of each of the result's frames against the input's, in order.
// Frames are paired by their number, whatever their timestamps.
std::vector<double> FramePsnr(const fs::path& result, const fs::path& input, const fs::path& log) {
    const fs::path stats = log.string() + ".psnr";
    const ProcessResult run = Ffmpeg(
        {"-i", result, "-i", input, "-lavfi",
         "[0:v]setpts=N/TB/30[a];[1:v]setpts=N/TB/30[b];[a][b]psnr=stats_file=" + stats.string(),
         "-f", "null", "-"},
        log);
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<double> values;
    std::istringstream lines(test_support::ReadFile(stats));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("psnr_avg:");
        values.push_back(at == std::string::npos ? 0 : std::atof(line.c_str() + at + 9));
    }
    return values;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class Segmented : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        media_ = std::make_unique<TemporaryDirectory>();
        // NTSC frames with B-frames, so the cut sees reordered timestamps.
        const ProcessResult made =
            Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30000/1001:duration=4", "-f",
                    "lavfi", "-i", "sine=frequency=440:duration=4", "-c:v", "libx264", "-g", "30",
                    "-pix_fmt", "yuv420p", "-c:a", "aac", Clip()},
                   media_->Path() / "clip.log");
        ASSERT_EQ(made.status, 0) << made.output;
    }
    static void TearDownTestSuite() { media_.reset(); }
    static fs::path Clip() { return media_->Path() / "clip.mp4"; }

    void SetUp() override {
        for (const char* folder : {"out", "bin", "log"}) {
            fs::create_directory(dir_.Path() / folder);
        }
    }

    fs::path Out(const std::string& name) const { return dir_.Path() / "out" / name; }
    fs::path Log(const std::string& name) const { return dir_.Path() / "log" / name; }
    fs::path Registry() const { return dir_.Path() / "state/quorvane/temporaries"; }

    Words Environment(const Words& more) const {
        Words entries = {"XDG_STATE_HOME=" + (dir_.Path() / "state").string(), kSegmentSeconds};
        entries.insert(entries.end(), more.begin(), more.end());
        return entries;
    }

    Words Arguments(std::string_view preset, const fs::path& destination) const {
        Words arguments = {"-i", Clip(), "-y"};
        const Words options = PresetOptions(preset);
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(destination);
        return arguments;
    }

    ProcessResult Tool(std::string_view preset, const fs::path& destination,
                       const Words& environment) const {
        return test_support::RunProgram(AVFORMAT_TOOL, Arguments(preset, destination),
                                        Environment(environment), Log("tool"));
    }

    // An "ffmpeg" on PATH that runs the real one through `script`'s case
    // branches first.
    Words WrappedFfmpeg(const std::string& branches) const {
        const fs::path wrapper = dir_.Path() / "bin/ffmpeg";
        test_support::WriteFile(wrapper, "#!/bin/sh\ncase \" $* \" in\n" + branches +
                                             "esac\nexec " + test_support::ProgramOnPath("ffmpeg") +
                                             " \"$@\"\n");
        chmod(wrapper.c_str(), 0755);
        const char* path = std::getenv("PATH");
        return {"PATH=" + (dir_.Path() / "bin").string() + ":" + (path ? path : "")};
    }

    // The cut frames' neighbours: the last frame of each segment and the
    // first of the next.
    std::vector<std::size_t> FramesBesideTheCuts(std::string_view preset,
                                                 const std::string& extension) const {
        Words listing = converter::FrameListingArguments("", Clip());
        listing.erase(listing.begin(), listing.begin() + 2);
        const ProcessResult listed = Ffmpeg(listing, Log("listing"));
        const posix::Result<converter::InputFrames> frames =
            converter::ParseFrameListing(listed.output);
        EXPECT_TRUE(frames) << frames.Error();
        if (!frames) {
            return {};
        }
        converter::ModernOptions options =
            converter::TranslateOptions(PresetOptions(preset), "clip" + extension);
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        const std::vector<converter::Segment> segments =
            converter::PlanSegments(*frames, options, {std::min<int>(kProcessors, int(online)), 1});
        std::vector<std::size_t> beside;
        for (std::size_t k = 1; k < segments.size(); ++k) {
            beside.insert(beside.end(), {segments[k].first - 1, segments[k].first});
        }
        return beside;
    }

    static std::unique_ptr<TemporaryDirectory> media_;
    TemporaryDirectory dir_;
};

std::unique_ptr<TemporaryDirectory> Segmented::media_;

struct PresetCase {
    const char* name;
    std::string_view preset;
    std::string extension;
};

void PrintTo(const PresetCase& c, std::ostream* out) {
    *out << c.name;
}

class SegmentedPreset : public Segmented, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(SegmentedPreset, GivesTheFramesSoundAndPictureOfOnePiece) {
    const fs::path cut = Out("cut" + GetParam().extension);
    const fs::path whole = Out("whole" + GetParam().extension);
    const ProcessResult segmented = Tool(GetParam().preset, cut, {kCut});
    ASSERT_EQ(segmented.status, 0) << segmented.output;
    // The segments, the sound and the join each wrote an output.
    EXPECT_GE(Count(segmented.output, "Output #0, "), 4u) << segmented.output;
    const ProcessResult onePiece = Tool(GetParam().preset, whole, {kOnePiece});
    ASSERT_EQ(onePiece.status, 0) << onePiece.output;
    EXPECT_EQ(Count(onePiece.output, "Output #0, "), 1u);

    const std::vector<Packet> cutFrames = Packets(cut, "v:0", Log("probe"));
    const std::vector<Packet> wholeFrames = Packets(whole, "v:0", Log("probe"));
    ASSERT_EQ(cutFrames.size(), wholeFrames.size());
    EXPECT_GT(cutFrames.size(), 100u);
    for (std::size_t i = 0; i < cutFrames.size(); ++i) {
        EXPECT_NEAR(cutFrames[i].pts, wholeFrames[i].pts, kFrameSeconds) << "frame " << i;
    }
    EXPECT_NEAR(Length(Packets(cut, "a:0", Log("probe"))),
                Length(Packets(whole, "a:0", Log("probe"))), kSoundTolerance);

    const std::vector<double> cutPsnr = FramePsnr(cut, Clip(), Log("cut"));
    const std::vector<double> wholePsnr = FramePsnr(whole, Clip(), Log("whole"));
    ASSERT_EQ(cutPsnr.size(), wholePsnr.size());
    const std::vector<std::size_t> beside =
        FramesBesideTheCuts(GetParam().preset, GetParam().extension);
    EXPECT_FALSE(beside.empty());
    for (const std::size_t frame : beside) {
        ASSERT_LT(frame, cutPsnr.size());
        EXPECT_NEAR(cutPsnr[frame], wholePsnr[frame], kPsnrTolerance) << "frame " << frame;
    }
    // No piece is left, nor its entry in the registry.
    EXPECT_EQ(test_support::DirectoryEntries(dir_.Path() / "out"),
              (Words{cut.filename(), whole.filename()}));
    EXPECT_EQ(test_support::DirectoryEntries(Registry()), Words{});
}

INSTANTIATE_TEST_SUITE_P(
    Presets, SegmentedPreset,
    ::testing::Values(PresetCase{"Wmv", "WMV(WindowsMedia-Best Quality)", ".wmv"},
                      PresetCase{"Xvid", "AVI (MPEG4-XviD-Best Quality)", ".avi"},
                      PresetCase{"Mpeg1", "MPEG (Best Quality)", ".mpg"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Segmented, AFailedSegmentFailsTheConversionAndLeavesNothingBehind) {
    test_support::WriteFile(Out("clip.wmv"), kPrecious);
    Words environment = WrappedFfmpeg("*\" -ss \"*) echo \"a segment fails\" >&2; exit 1 ;;\n");
    environment.push_back(kCut);
    const ProcessResult result =
        Tool("WMV(WindowsMedia-Best Quality)", Out("clip.wmv"), environment);
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("a segment fails"), std::string::npos) << result.output;
    EXPECT_EQ(test_support::ReadFile(Out("clip.wmv")), kPrecious);
    EXPECT_EQ(test_support::DirectoryEntries(dir_.Path() / "out"), Words{"clip.wmv"});
    EXPECT_EQ(test_support::DirectoryEntries(Registry()), Words{});
}

TEST_F(Segmented, ATerminationRequestStopsEverySegment) {
    test_support::WriteFile(Out("clip.wmv"), kPrecious);
    // The pieces read slowly, so that they are all still at work.
    Words environment =
        WrappedFfmpeg("*trim=start_frame*|*\" -vn \"*) exec " +
                      test_support::ProgramOnPath("ffmpeg") + " -readrate 0.2 \"$@\" ;;\n");
    environment.push_back(kCut);
    test_support::ChildProgram tool(AVFORMAT_TOOL,
                                    Arguments("WMV(WindowsMedia-Best Quality)", Out("clip.wmv")),
                                    Environment(environment), Log("tool"));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // The segments and the sound.
    const std::size_t pieces = std::size_t(std::min<long>(kProcessors, online)) + 1;
    std::vector<pid_t> running;
    ASSERT_TRUE(test_support::WaitFor([&] {
        running = test_support::ChildrenOf(tool.Pid());
        return running.size() >= pieces;
    }));
    tool.Signal(SIGTERM);
    const ProcessResult result = tool.Wait();
    EXPECT_EQ(result.status, 128 + SIGTERM) << result.output;
    for (const pid_t piece : running) {
        EXPECT_FALSE(test_support::ProcessAlive(piece)) << piece;
    }
    EXPECT_EQ(test_support::ReadFile(Out("clip.wmv")), kPrecious);
    EXPECT_EQ(test_support::DirectoryEntries(dir_.Path() / "out"), Words{"clip.wmv"});
    EXPECT_EQ(test_support::DirectoryEntries(Registry()), Words{});
}

// Killed outright, the tool leaves its pieces; they are in the registry, so
// the next run into the folder sweeps them. Only the killed job's manifest
// stays, for that job's next run.
TEST_F(Segmented, PiecesOfAKilledRunGoWithTheNextRunIntoTheFolder) {
    Words environment =
        WrappedFfmpeg("*trim=start_frame*|*\" -vn \"*) exec " +
                      test_support::ProgramOnPath("ffmpeg") + " -readrate 0.2 \"$@\" ;;\n");
    environment.push_back(kCut);
    {
        test_support::ChildProgram tool(
            AVFORMAT_TOOL, Arguments("WMV(WindowsMedia-Best Quality)", Out("clip.wmv")),
            Environment(environment), Log("tool"));
        ASSERT_TRUE(test_support::WaitFor(
            [&] { return test_support::ChildrenOf(tool.Pid()).size() >= 3; }));
        tool.Signal(SIGKILL);
        tool.Wait();
    }
    EXPECT_GE(test_support::DirectoryEntries(dir_.Path() / "out").size(), 3u);
    const ProcessResult next = Tool("WMV(WindowsMedia-Best Quality)", Out("next.wmv"), {kOnePiece});
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(test_support::DirectoryEntries(dir_.Path() / "out"), Words{"next.wmv"});
    for (const std::string& entry : test_support::DirectoryEntries(Registry())) {
        EXPECT_TRUE(entry.starts_with("segments-")) << entry;
    }
}

// The join is checked, not trusted: one short of frames is done again in
// one piece.
TEST_F(Segmented, AJoinWithoutTheInputsFramesIsRedoneInOnePiece) {
    // The join keeps 50 frames: "-frames:v 50" before its output.
    Words environment = WrappedFfmpeg(
        "*\" concat \"*) n=$#; i=0; for a; do shift; i=$((i + 1)); "
        "[ $i -eq $n ] && set -- \"$@\" -frames:v 50; set -- \"$@\" \"$a\"; done ;;\n");
    environment.push_back(kCut);
    const ProcessResult result =
        Tool("WMV(WindowsMedia-Best Quality)", Out("clip.wmv"), environment);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("converting in one piece"), std::string::npos) << result.output;
    const ProcessResult whole =
        Tool("WMV(WindowsMedia-Best Quality)", Out("whole.wmv"), {kOnePiece});
    ASSERT_EQ(whole.status, 0) << whole.output;
    EXPECT_EQ(Packets(Out("clip.wmv"), "v:0", Log("probe")).size(),
              Packets(Out("whole.wmv"), "v:0", Log("probe")).size());
    EXPECT_EQ(test_support::DirectoryEntries(dir_.Path() / "out"),
              (Words{"clip.wmv", "whole.wmv"}));
}

}  // namespace
