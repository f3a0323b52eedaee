// Which names are the tool's temporary files: made for one destination, and
// never a name a user gives a file of their own.
#include "protocol/temporary_name.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using protocol::HasTemporaryNaming;
using protocol::IsTemporaryNameFor;
using protocol::TemporaryNamePartsFor;

const std::string kUnique = "Ab3xY9Zz0000QqWw";

struct NameCase {
    const char* name;
    std::string file;
    bool forClip;  // a temporary name for "clip.wav"
    bool naming;   // of the form, for some destination
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class TemporaryNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(TemporaryNameTest, IsTold) {
    EXPECT_EQ(IsTemporaryNameFor(GetParam().file, "clip.wav"), GetParam().forClip);
    EXPECT_EQ(HasTemporaryNaming(GetParam().file), GetParam().naming);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemporaryNameTest,
    ::testing::Values(
        NameCase{"Ours", ".clip.quorvane-" + kUnique + ".wav", true, true},
        NameCase{"AnotherDestinations", ".take.quorvane-" + kUnique + ".wav", false, true},
        NameCase{"AnotherExtension", ".clip.quorvane-" + kUnique + ".mp3", false, true},
        // What a user may well call a file: a word where the random part goes.
        NameCase{"AUsersWord", ".clip.quorvane-Backup.wav", false, false},
        NameCase{"AUsersWordOfTheLength", ".clip.quorvane-Backup.wav.old", false, false},
        NameCase{"ShortUnique", ".clip.quorvane-" + kUnique.substr(1) + ".wav", false, false},
        NameCase{"LongUnique", ".clip.quorvane-" + kUnique + "x.wav", false, false},
        NameCase{"NotHidden", "clip.quorvane-" + kUnique + ".wav", false, false},
        NameCase{"TwoExtensions", ".clip.quorvane-" + kUnique + ".wav.bak", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TemporaryName, ALongDestinationGetsANameWithinTheLimitThatIsStillItsOwn) {
    const std::string destination = std::string(NAME_MAX - 4, 'x') + ".avi";
    const protocol::TemporaryNameParts parts = TemporaryNamePartsFor(destination);
    const std::string name = parts.prefix + kUnique + parts.extension;
    EXPECT_LE(name.size(), std::size_t{NAME_MAX});
    EXPECT_TRUE(IsTemporaryNameFor(name, destination));
    EXPECT_TRUE(HasTemporaryNaming(name));
}

}  // namespace
