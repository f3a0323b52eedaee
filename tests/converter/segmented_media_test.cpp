// A video converted in segments against the same preset in one piece, with
// the real FFmpeg on a short clip, cutting forced by a short segment length.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "converter/legacy_options.h"
#include "converter/segment_manifest.h"
#include "converter/segment_plan.h"
#include "converter/temporary_registry.h"
#include "platform/posix/processors.h"
#include "protocol/progress_records.h"
#include "tests/converter/media_support.h"
#include "tests/support/process_support.h"

namespace {

using media_support::Ffmpeg;
using media_support::PresetOptions;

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

    Words Arguments(std::string_view preset, const fs::path& destination,
                    const fs::path& input = Clip(), const Words& more = {}) const {
        Words arguments = {"-i", input, "-y"};
        const Words options = PresetOptions(preset);
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), more.begin(), more.end());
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
        const long online = posix::UsableProcessors();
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
    const long online = posix::UsableProcessors();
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
        std::vector<pid_t> pieces;
        ASSERT_TRUE(test_support::WaitFor([&] {
            pieces = test_support::ChildrenOf(tool.Pid());
            return pieces.size() >= 3;
        }));
        tool.Signal(SIGKILL);
        tool.Wait();
        // Its FFmpegs end with it, but hold their pieces' locks until they have.
        ASSERT_TRUE(test_support::WaitFor([&] {
            return std::none_of(pieces.begin(), pieces.end(), test_support::ProcessAlive);
        }));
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

// A conversion in segments that was killed takes up its finished pieces
// again. Its last segment reads slowly, so the tool is killed while the
// others are marked done and that one still runs; the tests wait on the
// manifest, never on time.
class Resumed : public Segmented {
  protected:
    void SetUp() override {
        if (posix::UsableProcessors() < 2) {
            GTEST_SKIP() << "one processor: nothing is cut";
        }
        Segmented::SetUp();
        fs::copy_file(Clip(), Input());
    }

    // A copy of the clip, so that a test may change it.
    fs::path Input() const { return dir_.Path() / "clip.mp4"; }
    fs::path Destination() const { return Out("clip.wmv"); }
    Words Job(const Words& more = {}) const {
        return Arguments(kPreset, Destination(), Input(), more);
    }

    // The one manifest in the registry.
    std::optional<converter::SegmentManifest> Manifest() const {
        std::optional<converter::SegmentManifest> found;
        if (!fs::exists(Registry())) {
            return found;
        }
        for (const std::string& entry : test_support::DirectoryEntries(Registry())) {
            if (converter::HasManifestNaming(entry)) {
                found = converter::TemporaryRegistry::ReadManifest(Registry() / entry);
            }
        }
        return found;
    }

    static std::size_t DoneSegments(const converter::SegmentManifest& manifest) {
        return std::size_t(std::count_if(manifest.segments.begin(), manifest.segments.end(),
                                         [](const auto& piece) { return bool(piece.done); }));
    }

    // Every piece but the last segment is marked done.
    bool AllButTheLastDone() const {
        const std::optional<converter::SegmentManifest> manifest = Manifest();
        return manifest && DoneSegments(*manifest) + 1 == manifest->segments.size() &&
               (!manifest->sound || manifest->sound->done);
    }

    // The environment of a first run whose last segment ("-ss" without "-t")
    // reads slowly.
    Words SlowLastSegment() const {
        Words environment = WrappedFfmpeg(
            "*trim=start_frame*) case \" $* \" in *\" -t \"*) ;; *) exec " +
            test_support::ProgramOnPath("ffmpeg") + " -readrate 0.01 \"$@\" ;; esac ;;\n");
        environment.push_back(kCut);
        return environment;
    }

    // The next run's: the same FFmpeg, for the same job, without the slowness.
    Words SameFfmpeg() const {
        Words environment = WrappedFfmpeg("");
        environment.push_back(kCut);
        return environment;
    }

    // The job started, stopped by `signal` once all but its last segment are
    // done; the manifest as it was then.
    converter::SegmentManifest StopHalfWay(int signal, const Words& job) {
        test_support::ChildProgram tool(AVFORMAT_TOOL, job, Environment(SlowLastSegment()),
                                        Log("killed"));
        EXPECT_TRUE(
            test_support::WaitFor([&] { return AllButTheLastDone(); }, std::chrono::seconds(120)));
        const std::optional<converter::SegmentManifest> manifest = Manifest();
        tool.Signal(signal);
        tool.Wait();
        return manifest.value_or(converter::SegmentManifest{});
    }

    std::size_t VideoFrames(const fs::path& file) const {
        return Packets(file, "v:0", Log("probe")).size();
    }

    static constexpr std::string_view kPreset = "WMV(WindowsMedia-Best Quality)";
};

TEST_F(Resumed, AKilledRunsNextRunEncodesOnlyTheMissingSegment) {
    const converter::SegmentManifest before = StopHalfWay(SIGKILL, Job());
    ASSERT_GE(before.segments.size(), 2u);
    // The finished pieces and the manifest outlived the kill.
    for (const converter::KeptPiece& piece : before.segments) {
        EXPECT_TRUE(!piece.done || fs::exists(Out(piece.name))) << piece.name;
    }
    const ProcessResult resumed =
        test_support::RunProgram(AVFORMAT_TOOL, Job(), Environment(SameFfmpeg()), Log("resumed"));
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    const std::string told = "resuming: " + std::to_string(DoneSegments(before)) + " of " +
                             std::to_string(before.segments.size());
    EXPECT_NE(resumed.output.find(told), std::string::npos) << resumed.output;
    // The last segment and the join; neither the sound nor another segment.
    EXPECT_EQ(Count(resumed.output, "Output #0, "), 2u) << resumed.output;
    // The bar starts where the kept segments end: it never goes back.
    std::size_t keptFrames = 0;
    for (std::size_t k = 0; k < before.segments.size(); ++k) {
        keptFrames += before.segments[k].done ? before.plan[k].end - before.plan[k].first : 0;
    }
    std::istringstream lines(resumed.output);
    std::size_t records = 0;
    for (std::string line; std::getline(lines, line);) {
        if (const std::optional<protocol::ProgressRecord> record =
                protocol::ParseProgressRecord(line)) {
            ++records;
            EXPECT_GE(double(record->processedUs), (double(keptFrames) - 1) * kFrameSeconds * 1e6)
                << line;
        }
    }
    EXPECT_GT(records, 0u);

    const ProcessResult whole = Tool(kPreset, Out("whole.wmv"), {kOnePiece});
    ASSERT_EQ(whole.status, 0) << whole.output;
    const std::vector<Packet> cutFrames = Packets(Destination(), "v:0", Log("probe"));
    const std::vector<Packet> wholeFrames = Packets(Out("whole.wmv"), "v:0", Log("probe"));
    ASSERT_EQ(cutFrames.size(), wholeFrames.size());
    for (std::size_t i = 0; i < cutFrames.size(); ++i) {
        EXPECT_NEAR(cutFrames[i].pts, wholeFrames[i].pts, kFrameSeconds) << "frame " << i;
    }
    EXPECT_NEAR(Length(Packets(Destination(), "a:0", Log("probe"))),
                Length(Packets(Out("whole.wmv"), "a:0", Log("probe"))), kSoundTolerance);
    EXPECT_EQ(test_support::DirectoryEntries(dir_.Path() / "out"),
              (Words{"clip.wmv", "whole.wmv"}));
    EXPECT_EQ(test_support::DirectoryEntries(Registry()), Words{});
}

struct ChangeCase {
    const char* name;
    // Done to the job or its pieces between the kill and the next run.
    std::function<void(const fs::path& input, const fs::path& out,
                       const converter::SegmentManifest&)>
        change;
    Words more;
    // How many of the finished segments the next run keeps.
    std::size_t kept;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class ResumedAfterAChange : public Resumed, public ::testing::WithParamInterface<ChangeCase> {};

// Another input or other options start afresh; a piece that is no longer
// what was marked is encoded again.
TEST_P(ResumedAfterAChange, KeepsOnlyWhatStillFits) {
    const converter::SegmentManifest before = StopHalfWay(SIGKILL, Job());
    ASSERT_GE(DoneSegments(before), 1u);
    // Two processors cut two segments, so one is done: none is left to keep
    // beside the one a case damages.
    if (DoneSegments(before) < GetParam().kept + 1) {
        GTEST_SKIP() << DoneSegments(before) << " segment done: too few to keep one";
    }
    GetParam().change(Input(), dir_.Path() / "out", before);
    const ProcessResult next = test_support::RunProgram(AVFORMAT_TOOL, Job(GetParam().more),
                                                        Environment(SameFfmpeg()), Log("next"));
    ASSERT_EQ(next.status, 0) << next.output;
    const std::size_t kept = GetParam().kept;
    const bool afresh = kept == 0;
    if (afresh) {
        EXPECT_EQ(next.output.find("resuming"), std::string::npos) << next.output;
    } else {
        EXPECT_NE(next.output.find("resuming: " + std::to_string(kept) + " of "), std::string::npos)
            << next.output;
    }
    // The segments not kept, the sound when it starts afresh, the join.
    EXPECT_EQ(Count(next.output, "Output #0, "),
              before.segments.size() - kept + (afresh ? 1 : 0) + 1)
        << next.output;
    const ProcessResult whole = Tool(kPreset, Out("whole.wmv"), {kOnePiece});
    ASSERT_EQ(whole.status, 0) << whole.output;
    EXPECT_EQ(VideoFrames(Destination()), VideoFrames(Out("whole.wmv")));
    EXPECT_EQ(test_support::DirectoryEntries(dir_.Path() / "out"),
              (Words{"clip.wmv", "whole.wmv"}));
    EXPECT_EQ(test_support::DirectoryEntries(Registry()), Words{});
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ResumedAfterAChange,
    ::testing::Values(
        ChangeCase{"TouchedInput",
                   [](const fs::path& input, const fs::path&, const converter::SegmentManifest&) {
                       const struct timespec times[2] = {{0, UTIME_NOW}, {1000000, 0}};
                       ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
                   },
                   {},
                   0},
        ChangeCase{"RewrittenInput",
                   [](const fs::path& input, const fs::path&, const converter::SegmentManifest&) {
                       const fs::path copy = input.string() + ".copy";
                       fs::copy_file(input, copy);
                       fs::rename(copy, input);
                   },
                   {},
                   0},
        ChangeCase{"OtherOptions",
                   [](const fs::path&, const fs::path&, const converter::SegmentManifest&) {},
                   {"-ar", "22050"},
                   0},
        ChangeCase{
            "DeletedPiece",
            [](const fs::path&, const fs::path& out, const converter::SegmentManifest& manifest) {
                ASSERT_TRUE(fs::remove(out / manifest.segments.front().name));
            },
            {},
            1},
        ChangeCase{
            "TruncatedPiece",
            [](const fs::path&, const fs::path& out, const converter::SegmentManifest& manifest) {
                const fs::path piece = out / manifest.segments.front().name;
                fs::resize_file(piece, fs::file_size(piece) / 2);
            },
            {},
            1}),
    [](const auto& info) { return std::string(info.param.name); });

// The user's stop: nothing is kept for a next run.
TEST_F(Resumed, ACancelledRunLeavesNothing) {
    StopHalfWay(SIGTERM, Job());
    EXPECT_EQ(test_support::DirectoryEntries(dir_.Path() / "out"), Words{});
    EXPECT_EQ(test_support::DirectoryEntries(Registry()), Words{});
}

// A job interrupted and never run again: any later conversion, into any
// folder, removes its pieces once its manifest is a week old.
TEST_F(Resumed, AnOldManifestGoesWithItsPiecesAtAnyLaterRun) {
    StopHalfWay(SIGKILL, Job());
    for (const std::string& entry : test_support::DirectoryEntries(Registry())) {
        const std::time_t old = std::time(nullptr) - 8 * 24 * 3600;
        const struct timespec times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (Registry() / entry).c_str(), times, 0), 0) << entry;
    }
    fs::create_directory(dir_.Path() / "elsewhere");
    const ProcessResult other = Tool(kPreset, dir_.Path() / "elsewhere" / "other.wmv", {kOnePiece});
    ASSERT_EQ(other.status, 0) << other.output;
    // Its pieces, finished or not; the killed run's other hidden files are not
    // the manifest's, and the next run into that folder takes them, as ever.
    for (const std::string& entry : test_support::DirectoryEntries(dir_.Path() / "out")) {
        EXPECT_FALSE(entry.starts_with(".segment.") || entry.starts_with(".sound."))
            << entry << " is a piece the manifest vouched for";
    }
    EXPECT_FALSE(Manifest());
}

// The terminal front end killed outright: its converter gets SIGTERM from the
// kernel, with no one left who asked for it, and keeps what it finished; the
// same command again takes it up.
TEST_F(Resumed, AConverterWhoseFrontEndDiedKeepsItsFinishedPieces) {
    const Words cli = {"--preset", std::string(kPreset), "--output-dir", Out("").string(),
                       Input().string()};
    {
        test_support::ChildProgram front(QUORVANE_CLI, cli, Environment(SlowLastSegment()),
                                         Log("cli"));
        ASSERT_TRUE(
            test_support::WaitFor([&] { return AllButTheLastDone(); }, std::chrono::seconds(120)));
        std::vector<pid_t> converters = test_support::ChildrenOf(front.Pid());
        front.Signal(SIGKILL);
        front.Wait();
        ASSERT_TRUE(test_support::WaitFor([&] {
            return std::none_of(converters.begin(), converters.end(), test_support::ProcessAlive);
        }));
    }
    const std::optional<converter::SegmentManifest> kept = Manifest();
    ASSERT_TRUE(kept);
    ASSERT_GE(DoneSegments(*kept), 1u);
    for (const converter::KeptPiece& piece : kept->segments) {
        EXPECT_TRUE(!piece.done || fs::exists(Out(piece.name))) << piece.name;
    }
    // The next run's segments are counted as they start.
    const fs::path calls = Log("calls");
    Words environment =
        WrappedFfmpeg("*trim=start_frame*) echo segment >> " + calls.string() + " ;;\n");
    const ProcessResult again =
        test_support::RunProgram(QUORVANE_CLI, cli, Environment(environment), Log("again"));
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(Count(test_support::ReadFile(calls), "segment"),
              kept->segments.size() - DoneSegments(*kept));
    EXPECT_EQ(test_support::DirectoryEntries(dir_.Path() / "out"), Words{"clip.wmv"});
    EXPECT_EQ(test_support::DirectoryEntries(Registry()), Words{});
}

}  // namespace
