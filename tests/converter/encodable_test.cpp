/*
 * Checks how a codec and its encoder are judged against what an FFmpeg says of itself, and how
 * that verdict is put into words. ParseCodecList turns the listing into known and encodable
 * codecs, and Judge weighs the two names against those and the encoder list. EncodableLine and
 * CodecFailureMessage then turn an Encodability into an answer line or an error text. Their tests
 * are handed the verdict directly, so they still hold when the judging rules change.
 */
#include "converter/encodable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using converter::Encodability;

// FFmpeg's "-codecs" listing as this FFmpeg writes it, shortened.
constexpr std::string_view kCodecListing =
    "Codecs:\n"
    " D..... = Decoding supported\n"
    " .E.... = Encoding supported\n"
    " -------\n"
    " D.V.L. 4xm                  4X Movie\n"
    " DEV.LS h264                 H.264 / AVC (decoders: h264 h264_qsv ) (encoders: libx264 "
    "libx264rgb h264_vaapi )\n"
    " DEV.L. mpeg4                MPEG-4 part 2 (encoders: mpeg4 libxvid )\n"
    " DEV.L. theora               Theora (encoders: libtheora )\n"
    " D.V.L. wmv3                 Windows Media Video 9\n"
    " DEA.L. aac                  AAC (Advanced Audio Coding)\n"
    " DEAIL. amr_nb               AMR-NB (decoders: amrnb libopencore_amrnb )\n";

// The encoders say which of the codecs' encoders this build really has:
// neither libxvid nor libopencore_amrnb.
converter::FfmpegCodecs ThisFfmpeg() {
    converter::FfmpegCodecs codecs;
    // The encoders are set by hand and the parse adds the codec lists. libtheora is left out as
    // well, so the theora case can only be settled by the codec list.
    codecs.encoders = {"libx264", "mpeg4", "aac"};
    converter::ParseCodecList(kCodecListing, codecs);
    return codecs;
}

TEST(CodecList, ReadsEveryCodecAfterTheLegendAndWhichOfThemEncode) {
    const converter::FfmpegCodecs codecs = ThisFfmpeg();
    // The legend lines have the same shape as codec lines, so reading must begin after the rule;
    // otherwise "=" would turn up here as a codec name.
    EXPECT_EQ(codecs.knownCodecs, (std::vector<std::string>{"4xm", "h264", "mpeg4", "theora",
                                                            "wmv3", "aac", "amr_nb"}));
    // The second flag decides: "DEV.LS h264" encodes, "D.V.L. wmv3" does not. amr_nb counts
    // although its line names only decoders, so the names in parentheses are not what makes a
    // codec encodable.
    EXPECT_EQ(codecs.encodableCodecs,
              (std::vector<std::string>{"h264", "mpeg4", "theora", "aac", "amr_nb"}));
}

// The codec is the name that was chosen and the encoder is the name FFmpeg would be given for it.
// They are equal when the choice has no separate encoder name.
struct JudgeCase {
    const char* codec;
    const char* encoder;
    Encodability expected;
};

class Judging : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(Judging, SaysWhetherThisFfmpegEncodes) {
    EXPECT_EQ(converter::Judge(GetParam().codec, GetParam().encoder, ThisFfmpeg()),
              GetParam().expected);
}

// libx264 is found among the encoders, while theora passes through its E flag. amr_nb has that
// flag too, but the encoder asked for is absent, and being one of the extra package's it gives
// NeedsExtraPackage. wmv3 and 4xm are known but only decode. xvid is no more in the codec column
// than vc9 is, yet its verdict is NoEncoder and not Unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, Judging,
    ::testing::Values(JudgeCase{"mpeg4", "mpeg4", Encodability::Encodes},
                      JudgeCase{"h264", "libx264", Encodability::Encodes},
                      // FFmpeg picks libtheora for the codec name.
                      JudgeCase{"theora", "theora", Encodability::Encodes},
                      JudgeCase{"amr_nb", "libopencore_amrnb", Encodability::NeedsExtraPackage},
                      JudgeCase{"wmv3", "wmv3", Encodability::NoEncoder},
                      JudgeCase{"4xm", "4xm", Encodability::NoEncoder},
                      // Listed under mpeg4, but not built in.
                      JudgeCase{"xvid", "libxvid", Encodability::NoEncoder},
                      JudgeCase{"vc9", "vc9", Encodability::Unknown},
                      JudgeCase{"camtasia", "camtasia", Encodability::Unknown}));

TEST(ExtraPackage, ProvidesOnlyTheAmrEncoders) {
    EXPECT_TRUE(converter::ProvidedByExtraPackage("libopencore_amrnb"));
    EXPECT_TRUE(converter::ProvidedByExtraPackage("libvo_amrwbenc"));
    // "amr_nb" is a codec name and not an encoder name, so it must be refused even though its
    // encoder comes from the package.
    for (const char* encoder : {"libxvid", "libx264", "libmp3lame", "amr_nb", "wmv3"}) {
        EXPECT_FALSE(converter::ProvidedByExtraPackage(encoder)) << encoder;
    }
}

struct LineCase {
    const char* codec;
    const char* encoder;
    Encodability encodability;
    const char* line;
};

class AnswerLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(AnswerLines, HoldNameVerdictAndEncoder) {
    EXPECT_EQ(
        converter::EncodableLine(GetParam().codec, GetParam().encoder, GetParam().encodability),
        GetParam().line);
}

// Fields are separated by single blanks and the line ends with a line feed, so a reader can split
// it into exactly four words. The per cent sign has to be escaped along with the blank: without
// that, a name holding a literal "%20" could not be told from one holding a blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerLines,
    ::testing::Values(
        LineCase{"xvid", "libxvid", Encodability::Encodes, "quorvane-encodable xvid yes libxvid\n"},
        LineCase{"amr_nb", "libopencore_amrnb", Encodability::NeedsExtraPackage,
                 "quorvane-encodable amr_nb extra libopencore_amrnb\n"},
        LineCase{"wmv3", "wmv3", Encodability::NoEncoder, "quorvane-encodable wmv3 no wmv3\n"},
        LineCase{"vc9", "vc9", Encodability::Unknown, "quorvane-encodable vc9 unknown vc9\n"},
        // A name of blanks and per cents stays one word.
        LineCase{"my codec%", "my codec%", Encodability::Unknown,
                 "quorvane-encodable my%20codec%25 unknown my%20codec%25\n"}));

struct MessageCase {
    const char* codec;
    const char* encoder;
    Encodability encodability;
    const char* message;
};

class FailureMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(FailureMessages, NameTheCodecAndAdviseOnlyWhatHelps) {
    EXPECT_EQ(converter::CodecFailureMessage(GetParam().codec, GetParam().encoder,
                                             GetParam().encodability),
              GetParam().message);
}

// The encoder is mentioned only where it tells the user something new: wmv3 has the same name for
// both and gets the short text, xvid names "libxvid" in parentheses. Encodes gives an empty
// message, since there is no failure to explain.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureMessages,
    ::testing::Values(
        MessageCase{"amr_nb", "libopencore_amrnb", Encodability::NeedsExtraPackage,
                    "this FFmpeg cannot encode \"amr_nb\": its encoder \"libopencore_amrnb\" comes "
                    "with the Debian package \"libavcodec-extra\"; install that package"},
        MessageCase{"wmv3", "wmv3", Encodability::NoEncoder,
                    "this FFmpeg cannot encode \"wmv3\"; choose another codec"},
        MessageCase{"xvid", "libxvid", Encodability::NoEncoder,
                    "this FFmpeg cannot encode \"xvid\" (it has no encoder \"libxvid\"); choose "
                    "another codec"},
        MessageCase{"vc9", "vc9", Encodability::Unknown,
                    "this FFmpeg does not know the codec \"vc9\"; choose another codec"},
        MessageCase{"mpeg4", "mpeg4", Encodability::Encodes, ""}));

}  // namespace
