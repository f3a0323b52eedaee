// The manifest of a job in segments: what is written reads back, anything
// else is refused, and the claim, the kept pieces and the sweep of old
// manifests in the registry's folder.
#include "converter/segment_manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>

#include "converter/output_file.h"
#include "converter/segment_resume.h"
#include "converter/temporary_registry.h"
#include "platform/posix/atomic_file.h"
#include "tests/support/process_support.h"

namespace {

using converter::KeptPiece;
using converter::ParseManifest;
using converter::SegmentManifest;
using converter::TemporaryRegistry;
using test_support::DirectoryEntries;
using test_support::TemporaryDirectory;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// Both names have the form the parser accepts: a leading dot, a word, the program's mark and
// sixteen characters. A plain name such as clip.wmv is refused further down.
const std::string kSegmentName = ".segment.quorvane-AbCdEfGhIjKlMnOp.wmv";
const std::string kSoundName = ".sound.quorvane-0123456789abcdef.wmv";

// Picked to strain the format: a destination with a space, a percent sign, a line break and a byte
// that is not valid UTF-8, and an option that is empty. The refusal cases below search the
// formatted text for these very numbers and names, so a change here has to be carried over there.
SegmentManifest Sample() {
    SegmentManifest manifest;
    manifest.input = {64769, 1234567, 99999, 1700000000, 123456789};
    manifest.destination = "/media/my clips/100%\n\xff.wmv";
    manifest.options = {"/usr/bin/ffmpeg", "-c:v", "wmv2", "-metadata", "", "-vf", "yadif"};
    manifest.plan = {{0, 60}, {60, 120}};
    // A piece with a stamp is finished and is written as `done 1 2 3000 1700000001 5`; one with
    // nullopt is written as `pending`.
    manifest.segments = {{kSegmentName, converter::FileStamp{1, 2, 3000, 1700000001, 5}},
                         {".segment.quorvane-ZZZZZZZZZZZZZZZZ.wmv", std::nullopt}};
    manifest.sound = KeptPiece{kSoundName, std::nullopt};
    return manifest;
}

TEST(SegmentManifest, ReadsBackWhatWasWritten) {
    const std::string text = converter::FormatManifest(Sample());
    const posix::Result<SegmentManifest> read = ParseManifest(text);
    ASSERT_TRUE(read) << read.Error() << "\n" << text;
    EXPECT_EQ(*read, Sample());
}

// However the file was cut short, what is left is no manifest.
TEST(SegmentManifest, RefusesEveryTornCopy) {
    const std::string text = converter::FormatManifest(Sample());
    // Runs from the empty text to one byte short of the whole, so even a copy that lacks just its
    // last byte has to be refused.
    for (std::size_t size = 0; size < text.size(); ++size) {
        EXPECT_FALSE(ParseManifest(text.substr(0, size))) << size;
    }
}

// `from` is looked up in the formatted sample and its first occurrence alone becomes `to`, so it
// must match first at the intended place. `123456789` does: the earlier 1234567 is followed by a
// space and cannot match.
struct HostileCase {
    const char* name;
    std::string from;
    std::string to;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

class HostileManifest : public ::testing::TestWithParam<HostileCase> {};

// One change to a valid manifest each; none may be taken.
TEST_P(HostileManifest, IsRefused) {
    std::string text = converter::FormatManifest(Sample());
    const std::size_t at = text.find(GetParam().from);
    // Ends the case when the format no longer contains the text; `replace` would throw at npos.
    ASSERT_NE(at, std::string::npos) << GetParam().from;
    text.replace(at, GetParam().from.size(), GetParam().to);
    EXPECT_FALSE(ParseManifest(text)) << text;
}

// Plans are half-open frame ranges that start at 0, join without gap or overlap and number at
// least two. With 60-120 changed to 61-120, frame 60 is in no segment; with 59-120, frame 59 is in
// two. Piece names must stay inside the destination's folder, also once percent escapes are
// decoded: `..%2Fsegment...` would turn into `../segment...`. Order counts as well, so an option
// after the segments is refused although the line itself is well formed.
INSTANTIATE_TEST_SUITE_P(
    Changes, HostileManifest,
    ::testing::Values(
        HostileCase{"OtherVersion", "quorvane-segments 1", "quorvane-segments 2"},
        HostileCase{"LineAfterTheEnd", "end\n", "end\noption -y\n"},
        HostileCase{"UnknownLine", "sound ", "picture "},
        HostileCase{"RepeatedInput", "destination ", "input 1 2 3 4 5\ndestination "},
        HostileCase{"NegativeSize", " 99999 ", " -1 "},
        HostileCase{"LeadingZero", " 99999 ", " 099999 "},
        HostileCase{"NanosecondsBeyondASecond", "123456789", "1234567890"},
        HostileCase{"CarriageReturns", "\n", "\r\n"},
        HostileCase{"RelativeDestination", "destination /media", "destination media"},
        HostileCase{"DestinationWithANul", "destination /media", "destination /media%00"},
        HostileCase{"GapInThePlan", "segment 60 120", "segment 61 120"},
        HostileCase{"OverlapInThePlan", "segment 60 120", "segment 59 120"},
        HostileCase{"PlanNotFromTheStart", "segment 0 60", "segment 1 60"},
        HostileCase{"EmptySegment", "segment 60 120", "segment 60 60"},
        HostileCase{"OnlyOneSegment",
                    "segment 60 120 .segment.quorvane-ZZZZZZZZZZZZZZZZ.wmv "
                    "pending\n",
                    ""},
        HostileCase{"NameUpTheTree", kSegmentName, "../" + kSegmentName},
        HostileCase{"NameIntoAFolder", kSegmentName, "x/" + kSegmentName},
        HostileCase{"NameEscapedSlash", kSegmentName, "..%2F" + kSegmentName.substr(1)},
        HostileCase{"ParentName", kSegmentName, ".."},
        HostileCase{"NameOfTheUsers", kSegmentName, "clip.wmv"},
        HostileCase{"DoneWithoutItsStamp", " done 1 2 3000 1700000001 5", " done"},
        HostileCase{"UnknownPieceState", " pending\nsound", " started\nsound"},
        HostileCase{"OptionAmongThePieces", "sound ", "option -y\nsound "}),
    [](const auto& info) { return std::string(info.param.name); });

// The return type needs the word `struct` because a function has the same name. A failed call is
// reported but does not end the test, which then goes on with whatever the status holds.
struct stat StatusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

TEST(SegmentManifest, IsNamedAfterTheDestinationsFolderAndName) {
    TemporaryDirectory dir;
    fs::create_directory(dir.Path() / "other");
    const struct stat folder = StatusOf(dir.Path());
    const std::string name = converter::ManifestName(folder, "clip.wmv");
    EXPECT_TRUE(name.starts_with(converter::ManifestPrefix(folder))) << name;
    EXPECT_TRUE(converter::HasManifestNaming(name));
    // Something added to the end of a manifest's name makes it another kind of file, so a lookup
    // by naming must not pick it up.
    EXPECT_FALSE(converter::HasManifestNaming(name + ".lock"));
    EXPECT_NE(converter::ManifestName(folder, "clip2.wmv"), name);
    EXPECT_NE(converter::ManifestName(StatusOf(dir.Path() / "other"), "clip.wmv"), name);
}

// The registry's folder with a destination folder beside it, and a piece in
// that folder as a run makes it.
class ManifestFiles : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(Out()); }

    fs::path Out() const { return dir_.Path() / "out"; }
    fs::path Destination() const { return Out() / "clip.wmv"; }
    // The folder is looked up anew at each call, and tests call this before and after files come
    // and go in it. They count on the same path each time, so the name must not depend on anything
    // in the status that changes with the folder's contents, such as its modification time.
    std::string ManifestPath() const { return registry_.ManifestPath(StatusOf(Out()), "clip.wmv"); }

    // Registered pieces, let go as a killed run leaves them.
    Words LeftPieces(std::size_t count) const {
        // All pieces are held until the last one is made. Creating a piece sweeps the folder, so
        // one let go earlier could be removed by the next `Create`.
        std::vector<converter::TemporaryOutput> pieces;
        Words names;
        for (std::size_t k = 0; k < count; ++k) {
            posix::Result<converter::TemporaryOutput> piece =
                converter::TemporaryOutput::Create((Out() / "segment.wmv").string(), "", registry_);
            EXPECT_TRUE(piece) << piece.Error();
            names.push_back(fs::path(piece->Path()).filename());
            pieces.push_back(std::move(*piece));
        }
        // Lets go of the piece but leaves its file and its registry entry behind; tests reopen and
        // sweep these later.
        for (converter::TemporaryOutput& piece : pieces) {
            piece.Keep();
        }
        return names;
    }

    // `done` must already exist in the folder, since its stamp is taken from the file on disk. The
    // sample's sound piece is dropped because no such file is made here; the sample's plan of two
    // segments stays and fits the two pieces.
    SegmentManifest ManifestOf(const std::string& done, const std::string& pending) const {
        SegmentManifest manifest = Sample();
        manifest.destination = Destination();
        manifest.segments = {{done, converter::StampOf(StatusOf(Out() / done))},
                             {pending, std::nullopt}};
        manifest.sound.reset();
        return manifest;
    }

    // Age is read from the file's modification time, so setting it back stands in for waiting.
    // Both times go back 8 * 24 * 3600 = 691200 seconds, which is past the limit the sweep
    // applies.
    void MakeOld(const std::string& path) const {
        const std::time_t old = std::time(nullptr) - 8 * 24 * 3600;
        const struct timespec times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }

    // Must stay above `registry_`, whose initialiser uses its path: members are built in the order
    // they are declared.
    TemporaryDirectory dir_;
    TemporaryRegistry registry_{(dir_.Path() / "registry").string()};
};

// A piece is taken again only as the very file a run of ours left.
TEST_F(ManifestFiles, APieceIsReopenedOnlyWhenRegisteredUnlockedAndPlain) {
    const Words left = LeftPieces(1);
    const std::string folder = Out().string();
    {
        // The second attempt comes from the same process while the first is held, so a lock that
        // belongs to the process as a whole would not be enough.
        posix::Result<converter::TemporaryOutput> taken =
            converter::TemporaryOutput::Reopen(folder, left[0], registry_);
        ASSERT_TRUE(taken) << taken.Error();
        // Held: no other run takes it meanwhile.
        EXPECT_FALSE(converter::TemporaryOutput::Reopen(folder, left[0], registry_));
        // Without this the piece would go at the end of the scope, and the link made below would
        // point to nothing.
        taken->Keep();
    }
    const std::string unregistered = ".segment.quorvane-AAAAAAAAAAAAAAAA.wmv";
    test_support::WriteFile(Out() / unregistered, "the user's");
    EXPECT_FALSE(converter::TemporaryOutput::Reopen(folder, unregistered, registry_));
    const std::string link = ".segment.quorvane-BBBBBBBBBBBBBBBB.wmv";
    fs::create_symlink(Out() / left[0], Out() / link);
    EXPECT_FALSE(converter::TemporaryOutput::Reopen(folder, link, registry_));
    const std::string pipe = ".segment.quorvane-CCCCCCCCCCCCCCCC.wmv";
    // A pipe without a writer blocks a plain open for reading, so this also shows that the refusal
    // comes without hanging.
    ASSERT_EQ(mkfifo((Out() / pipe).c_str(), 0600), 0);
    EXPECT_FALSE(converter::TemporaryOutput::Reopen(folder, pipe, registry_));
    EXPECT_FALSE(converter::TemporaryOutput::Reopen(folder, "clip.wmv", registry_));
    EXPECT_TRUE(fs::exists(Out() / unregistered));
}

TEST_F(ManifestFiles, OneRunAtATimeHoldsADestinationsManifest) {
    std::optional<converter::ResumeRecord> first = converter::ResumeRecord::Claim(ManifestPath());
    ASSERT_TRUE(first);
    // Refused within one process too, while `first` is alive.
    EXPECT_FALSE(converter::ResumeRecord::Claim(ManifestPath()));
    ASSERT_TRUE(first->Write(Sample()));
    EXPECT_EQ(first->Previous(), Sample());
    first->Keep();
    // Kept: the manifest stays, the claim goes with its file.
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "registry"),
              Words{fs::path(ManifestPath()).filename()});
    {
        // `first` is still in scope here, so it is `Keep` that gives up the claim and not the end
        // of the object.
        std::optional<converter::ResumeRecord> second =
            converter::ResumeRecord::Claim(ManifestPath());
        ASSERT_TRUE(second);
        EXPECT_EQ(second->Previous(), Sample());
    }
    // `second` was not kept, so the end of its scope removed the manifest together with the claim.
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "registry"), Words{});
}

TEST_F(ManifestFiles, OnlyALinkFreeFileOfOursIsRead) {
    const std::string path = ManifestPath();
    fs::create_directories(fs::path(path).parent_path());
    const fs::path elsewhere = dir_.Path() / "elsewhere";
    // The text behind the link is a valid manifest, and the same bytes are accepted below as a
    // plain file. Only the link can be the cause of the refusal.
    test_support::WriteFile(elsewhere, converter::FormatManifest(Sample()));
    fs::create_symlink(elsewhere, path);
    EXPECT_FALSE(TemporaryRegistry::ReadManifest(path));
    fs::remove(path);
    fs::copy_file(elsewhere, path);
    EXPECT_EQ(TemporaryRegistry::ReadManifest(path), Sample());
}

// The folder's sweep leaves the finished pieces a fresh manifest vouches for,
// and takes the rest.
TEST_F(ManifestFiles, TheSweepSparesOnlyFinishedPiecesOfAFreshManifest) {
    // One piece is listed as done, one as pending, and the third appears in no manifest.
    const Words left = LeftPieces(3);
    const std::string& done = left[0];
    const std::string& pending = left[1];
    ASSERT_TRUE(
        posix::ReplaceFile(ManifestPath(), converter::FormatManifest(ManifestOf(done, pending))));
    EXPECT_EQ(registry_.KeptPieces(StatusOf(Out())), Words{done});
    // Another destination's run into the folder sweeps it.
    { (void)converter::TemporaryOutput::Create((Out() / "other.wmv").string(), "", registry_); }
    // The temporary made for other.wmv is gone as well: it was destroyed at the end of its own
    // statement without being kept.
    EXPECT_EQ(DirectoryEntries(Out()), Words{done});

    // Only the manifest's age changes. The piece still matches its stamp, yet nothing vouches for
    // it any more.
    MakeOld(ManifestPath());
    EXPECT_EQ(registry_.KeptPieces(StatusOf(Out())), Words{});
}

TEST_F(ManifestFiles, AnOldManifestGoesWithItsPieces) {
    const Words left = LeftPieces(2);
    const std::string& done = left[0];
    const std::string& pending = left[1];
    ASSERT_TRUE(
        posix::ReplaceFile(ManifestPath(), converter::FormatManifest(ManifestOf(done, pending))));
    converter::SweepOldManifests(registry_);
    // The manifest is still fresh, so this sweep leaves even the pending piece alone; it goes by
    // the manifest's age and not by the state of each piece.
    EXPECT_EQ(DirectoryEntries(Out()).size(), 2u);
    MakeOld(ManifestPath());
    converter::SweepOldManifests(registry_);
    EXPECT_EQ(DirectoryEntries(Out()), Words{});
    // The pieces' entries and the manifest alike.
    EXPECT_EQ(DirectoryEntries(dir_.Path() / "registry"), Words{});
}

// A manifest whose destination lies in another folder than the one it is
// named after removes nothing there.
TEST_F(ManifestFiles, AnOldManifestNeverReachesIntoAFolderItIsNotNamedAfter) {
    const Words left = LeftPieces(2);
    const std::string& done = left[0];
    const std::string& pending = left[1];
    fs::create_directory(dir_.Path() / "other");
    // Named after `other`, while the destination written inside lies in `out`.
    const std::string misnamed =
        registry_.ManifestPath(StatusOf(dir_.Path() / "other"), "clip.wmv");
    ASSERT_TRUE(posix::ReplaceFile(misnamed, converter::FormatManifest(ManifestOf(done, pending))));
    MakeOld(misnamed);
    converter::SweepOldManifests(registry_);
    // Both pieces stay although the manifest lists them and is old; the manifest itself still
    // goes.
    EXPECT_EQ(DirectoryEntries(Out()).size(), 2u);
    EXPECT_FALSE(fs::exists(misnamed));
}

}  // namespace
