// The names "Keep both" tries, and the program's check of the name the tool
// reports: only one of those names for the job's own destination counts.
#include "protocol/numbered_name.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using protocol::NameNumber;
using protocol::NumberedName;

struct NamingCase {
    const char* name;
    int number;
    const char* numbered;
};

TEST(NumberedName, PutsTheNumberBeforeTheExtension) {
    const NamingCase cases[] = {
        {"clip.mp3", 1, "clip (1).mp3"},
        {"clip.mp3", 12, "clip (12).mp3"},
        {"notes", 2, "notes (2)"},
        // A dot that starts the name starts no extension.
        {".mp3", 1, ".mp3 (1)"},
        {".hidden.mp3", 1, ".hidden (1).mp3"},
        // A number the input's name already had is part of the stem.
        {"clip (3).mp3", 1, "clip (3) (1).mp3"},
        {"archive.tar.gz", 1, "archive.tar (1).gz"},
        {"my clip..mp3", 1, "my clip. (1).mp3"},
    };
    for (const NamingCase& c : cases) {
        EXPECT_EQ(NumberedName(c.name, c.number), c.numbered) << c.name;
        EXPECT_EQ(NameNumber(c.numbered, c.name), c.number) << c.name;
    }
}

TEST(NumberedName, StaysWithinTheNameLimitWithoutCuttingACharacter) {
    // "ü" is two bytes: a cut in the middle would leave half of one.
    std::string stem;
    while (stem.size() < NAME_MAX) {
        stem += "\xc3\xbc";
    }
    const std::string name = stem + ".mp3";
    const std::string numbered = NumberedName(name, 9999);
    EXPECT_LE(numbered.size(), std::size_t{NAME_MAX});
    EXPECT_TRUE(numbered.ends_with(" (9999).mp3")) << numbered;
    EXPECT_EQ((numbered.size() - std::string(" (9999).mp3").size()) % 2, 0u);
    EXPECT_EQ(NameNumber(numbered, name), 9999);
}

TEST(NumberedName, OnlyTheJobsOwnNamesAreTakenForIt) {
    EXPECT_EQ(NameNumber("clip.mp3", "clip.mp3"), 0);
    const char* others[] = {
        "clip (0).mp3", "clip (01).mp3", "clip (10000).mp3", "clip (-1).mp3",
        "clip ().mp3",  "clip (1).wav",  "clip(1).mp3",      "other (1).mp3",
        "clip (1)",     "clip (1) .mp3", "x/clip (1).mp3",   "clip (99999999999999999999).mp3",
    };
    for (const char* other : others) {
        EXPECT_EQ(NameNumber(other, "clip.mp3"), std::nullopt) << other;
    }
}

}  // namespace
