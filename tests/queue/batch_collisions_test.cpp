// Which jobs of a batch are refused, and what the refusal says.
#include "queue/batch_collisions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

#include "queue_fixture.h"

namespace {

using queue::BatchJob;
using queue::FindCollisions;

// Both paths are relative to the case's folder; name is the link to be made and target is what it
// leads to.
struct Link {
    const char* name;
    const char* target;
};

struct CollisionCase {
    const char* title;
    std::vector<const char*> files;  // exist before the batch
    std::vector<Link> symbolicLinks;
    std::vector<Link> hardLinks;
    // The position in this list is the job number that refused refers to. An empty destination
    // stands for a job that has none.
    std::vector<std::pair<const char*, const char*>> jobs;  // input, destination
    std::vector<std::pair<int, const char*>> refused;       // {R} is the folder of the case
};

void PrintTo(const CollisionCase& c, std::ostream* out) {
    *out << c.title;
}

class BatchCollisionsTest : public ::testing::TestWithParam<CollisionCase> {
  protected:
    // An empty path has to stay an empty QString, meaning no destination; joined to the root it
    // would name the folder itself.
    QString Path(const char* relative) const {
        return *relative == '\0' ? QString() : root_.filePath(QString::fromUtf8(relative));
    }
    void Create(const char* relative) const {
        const QString path = Path(relative);
        // Opening a file for writing does not create its folder, so the parents are made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failed ASSERT leaves only this function, and the test that called it goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(relative);
    }

    // Each case gets a folder of its own, which is removed with its contents when the fixture is
    // destroyed.
    QTemporaryDir root_;
};

TEST_P(BatchCollisionsTest, RefusesWhatWouldOverwriteTheBatch) {
    const CollisionCase& c = GetParam();
    // Files come before links: a hard link needs its target to exist, and no folder is created for
    // a link. That is why some cases list out/keep, a file whose only use is to make the folder
    // out exist.
    for (const char* file : c.files) {
        Create(file);
    }
    for (const Link& link : c.symbolicLinks) {
        // QFile::link takes the existing file first and the new link second, as does the system's
        // link below. The target is an absolute path, so the link resolves from whichever folder
        // it lies in.
        ASSERT_TRUE(QFile::link(Path(link.target), Path(link.name)));
    }
    for (const Link& link : c.hardLinks) {
        ASSERT_EQ(::link(QFile::encodeName(Path(link.target)).constData(),
                         QFile::encodeName(Path(link.name)).constData()),
                  0);
    }
    std::vector<BatchJob> jobs;
    for (const auto& [input, destination] : c.jobs) {
        jobs.push_back({Path(input), Path(destination)});
    }

    const auto refusals = FindCollisions(jobs);

    // The loop indexes both lists with one counter, so it may run only if they are equally long.
    ASSERT_EQ(refusals.size(), c.refused.size());
    // Refusals are compared by position, so they have to come in the order of the jobs.
    for (std::size_t i = 0; i < refusals.size(); ++i) {
        EXPECT_EQ(refusals[i].job, c.refused[i].first);
        // The folder has a new name in each run, so the expected text gets it only here.
        EXPECT_EQ(refusals[i].reason,
                  QString::fromUtf8(c.refused[i].second).replace("{R}", root_.path()));
    }
}

// Inputs count wherever they stand in the batch: song.wav is refused because song.mp3 is an input
// of the job after it. Of several jobs with one destination the first is kept, and later ones name
// it: job 2 names a/clip.avi, not the refused b/clip.avi. Destinations not written yet must match
// through another spelling or a linked folder, while a hard link shares no path with the input and
// can be told only by the file itself. Messages keep the destination as the job spelled it. Using
// one input twice is no collision.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchCollisionsTest,
    ::testing::Values(
        CollisionCase{"distinct files",
                      {"in/a.wav", "in/b.wav"},
                      {},
                      {},
                      {{"in/a.wav", "out/a.mp3"}, {"in/b.wav", "out/b.mp3"}},
                      {}},
        CollisionCase{
            "the result would replace a later input, and that input itself",
            {"in/song.wav", "in/song.mp3"},
            {},
            {},
            {{"in/song.wav", "in/song.mp3"}, {"in/song.mp3", "in/song.mp3"}},
            {{0,
              "{R}/in/song.wav would be converted to {R}/in/song.mp3, which is an input of "
              "this batch"},
             {1, "{R}/in/song.mp3 would be converted onto itself"}}},
        CollisionCase{"the result would replace an earlier input",
                      {"in/x.mp3", "in/y.avi"},
                      {},
                      {},
                      {{"in/x.mp3", "out/x.wav"}, {"in/y.avi", "in/x.mp3"}},
                      {{1,
                        "{R}/in/y.avi would be converted to {R}/in/x.mp3, which is an input "
                        "of this batch"}}},
        CollisionCase{"two inputs of one name into one folder",
                      {"a/clip.avi", "b/clip.avi"},
                      {},
                      {},
                      {{"a/clip.avi", "out/clip.mp3"}, {"b/clip.avi", "out/clip.mp3"}},
                      {{1,
                        "{R}/b/clip.avi would be converted to {R}/out/clip.mp3, which "
                        "{R}/a/clip.avi is converted to already"}}},
        CollisionCase{"a third one names the first",
                      {"a/clip.avi", "b/clip.avi", "c/clip.avi"},
                      {},
                      {},
                      {{"a/clip.avi", "out/clip.mp3"},
                       {"b/clip.avi", "out/clip.mp3"},
                       {"c/clip.avi", "out/clip.mp3"}},
                      {{1,
                        "{R}/b/clip.avi would be converted to {R}/out/clip.mp3, which "
                        "{R}/a/clip.avi is converted to already"},
                       {2,
                        "{R}/c/clip.avi would be converted to {R}/out/clip.mp3, which "
                        "{R}/a/clip.avi is converted to already"}}},
        CollisionCase{"another spelling of a destination that does not exist yet",
                      {"a/clip.avi", "b/clip.avi"},
                      {},
                      {},
                      {{"a/clip.avi", "out/clip.mp3"}, {"b/clip.avi", "out/../out/./clip.mp3"}},
                      {{1,
                        "{R}/b/clip.avi would be converted to {R}/out/../out/./clip.mp3, "
                        "which {R}/a/clip.avi is converted to already"}}},
        CollisionCase{"a destination not written yet, in a linked folder",
                      {"a/clip.avi", "b/clip.avi", "out/keep"},
                      {{"linked", "out"}},
                      {},
                      {{"a/clip.avi", "out/clip.mp3"}, {"b/clip.avi", "linked/clip.mp3"}},
                      {{1,
                        "{R}/b/clip.avi would be converted to {R}/linked/clip.mp3, which "
                        "{R}/a/clip.avi is converted to already"}}},
        CollisionCase{"a destination that is a symbolic link to an input",
                      {"in/song.mp3", "in/other.wav", "out/keep"},
                      {{"out/song.mp3", "in/song.mp3"}},
                      {},
                      {{"in/song.mp3", "out/song.ogg"}, {"in/other.wav", "out/song.mp3"}},
                      {{1,
                        "{R}/in/other.wav would be converted to {R}/out/song.mp3, which is "
                        "the input {R}/in/song.mp3 of this batch"}}},
        CollisionCase{"a destination that is a hard link to an input",
                      {"in/song.mp3", "in/other.wav", "out/keep"},
                      {},
                      {{"out/hard.mp3", "in/song.mp3"}},
                      {{"in/song.mp3", "out/song.ogg"}, {"in/other.wav", "out/hard.mp3"}},
                      {{1,
                        "{R}/in/other.wav would be converted to {R}/out/hard.mp3, which is "
                        "the input {R}/in/song.mp3 of this batch"}}},
        CollisionCase{"a job without a destination only contributes its input",
                      {"in/a.wav", "in/b.wav"},
                      {},
                      {},
                      {{"in/a.wav", ""}, {"in/b.wav", "out/b.mp3"}, {"in/a.wav", "out/a.mp3"}},
                      {}}));

}  // namespace
