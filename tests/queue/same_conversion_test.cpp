// When a file added to a queue is the conversion of one already in it.
#include "queue/same_conversion.h"

#include <gtest/gtest.h>

namespace {

using engine::ConversionRequest;

// The test supplies the baseline that `other` is compared with, so a case lists only the request
// that may differ from it.
struct SameCase {
    const char* title;
    engine::ConversionRequest other;
    bool same;
};

// GoogleTest finds this by argument lookup and prints the title for a failing case instead of the
// raw bytes of the struct.
void PrintTo(const SameCase& c, std::ostream* out) {
    *out << c.title;
}

// Differs from default controls in a single field, enough to make two custom requests different
// conversions.
engine::CustomControlValues Ogg() {
    engine::CustomControlValues controls;
    controls.Combo9 = ".ogg";
    return controls;
}

const engine::ConversionRequest kFirst{"/in/clip.avi", "MP3 Sound (MP3)", "/out/", {}};
const engine::ConversionRequest kCustom{"/in/clip.avi", "Custom Format", "/out/", {}};

class SameConversionTest : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameConversionTest, TellsTheSameConversion) {
    const SameCase& c = GetParam();
    // The baseline follows the preset of the case, so a custom request is compared with a custom
    // one. "Sony PSP (Normal)" falls to kFirst and differs from it in the preset alone.
    const engine::ConversionRequest& first = c.other.preset == "Custom Format" ? kCustom : kFirst;
    EXPECT_EQ(queue::SameConversion(first, c.other), c.same);
    // The answer must not depend on which request is already in the queue.
    EXPECT_EQ(queue::SameConversion(c.other, first), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SameConversionTest,
    ::testing::Values(
        SameCase{"the same request", kFirst, true},
        SameCase{"the folder spelt without its slash",
                 {"/in/clip.avi", "MP3 Sound (MP3)", "/out", {}},
                 true},
        SameCase{
            "the input spelt with a dot", {"/in/./clip.avi", "MP3 Sound (MP3)", "/out/", {}}, true},
        SameCase{"another input", {"/in/other.avi", "MP3 Sound (MP3)", "/out/", {}}, false},
        SameCase{"another preset", {"/in/clip.avi", "Sony PSP (Normal)", "/out/", {}}, false},
        SameCase{"another folder", {"/in/clip.avi", "MP3 Sound (MP3)", "/elsewhere/", {}}, false},
        SameCase{"custom controls unread by a preset",
                 {"/in/clip.avi", "MP3 Sound (MP3)", "/out/", Ogg()},
                 true},
        SameCase{"the same custom controls", kCustom, true},
        SameCase{
            "other custom controls", {"/in/clip.avi", "Custom Format", "/out/", Ogg()}, false}));

TEST(ConversionIndexTest, RefusesOnlyARepeatedConversion) {
    queue::ConversionIndex index;
    EXPECT_TRUE(index.Insert(kCustom));
    // Accepted beside kCustom because the controls count for this preset.
    EXPECT_TRUE(index.Insert({"/in/clip.avi", "Custom Format", "/out/", Ogg()}));
    EXPECT_TRUE(index.Insert(kFirst));
    // Refused although "/out" is not spelt like the "/out/" of kFirst: the index must see through
    // spelling as SameConversion does.
    EXPECT_FALSE(index.Insert({"/in/clip.avi", "MP3 Sound (MP3)", "/out", {}}));
    EXPECT_FALSE(index.Insert({"/in/clip.avi", "Custom Format", "/out/", Ogg()}));
}

}  // namespace
