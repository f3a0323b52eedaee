/*
 * Checks how TranslateOptions turns an old FFmpeg option string and a destination path into the
 * arguments for today's FFmpeg. Tables of cases go through ExpectRewrites to Rewrite, which splits
 * the string into words, translates them, takes off the leading stream selection and joins the
 * rest, so both the spelling and the order of the words are compared. Tests of the selection
 * itself look at the unstripped words instead. The tests take the rules in small groups, and a
 * table near the end runs the presets through all of them together. No FFmpeg is started here.
 */
#include "converter/legacy_options.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/preset_table.h"
#include "tests/support/process_support.h"

namespace {

using converter::TranslateOptions;
using test_support::SplitWords;

using Words = std::vector<std::string>;
// The question mark makes a map optional, so an input without a picture or without sound still
// converts. The capital V leaves cover pictures out.
const Words kVideoSelection = {"-map", "0:V:0?", "-map", "0:a:0?"};
const Words kAudioSelection = {"-map", "0:a:0?"};
// Takes in all pictures and then removes those that are no cover, which leaves the covers. The
// order matters, because a negative map acts on what was mapped before it.
const Words kCoverSelection = {"-map", "0:a:0?", "-map", "0:v?", "-map", "-0:V?"};

std::string Join(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// Returns just the arguments; the list of encoders that TranslateOptions also gives has its own
// test below.
Words TranslatedWords(std::string_view options, std::string_view destination) {
    return TranslateOptions(SplitWords(std::string(options)), destination).arguments;
}

std::string Translated(std::string_view options, std::string_view destination) {
    return Join(TranslatedWords(options, destination));
}

// The size is compared first, because std::equal would read past the end of a shorter list.
bool StartsWith(const Words& words, const Words& start) {
    return words.size() >= start.size() && std::equal(start.begin(), start.end(), words.begin());
}

// The rewritten options without the stream selection that every job gets
// (it has a test of its own). A Matroska destination has no container rule.
std::string Rewrite(std::string_view options, std::string_view destination = "/out/clip.mkv") {
    Words words = TranslatedWords(options, destination);
    // The cover selection must be tried before the sound selection, which is its first two words:
    // the other way round, "-map 0:v? -map -0:V?" would stay in front of the result. At most one
    // selection is removed, and a job with maps of its own matches none and is kept whole.
    for (const Words& selection : {kVideoSelection, kCoverSelection, kAudioSelection}) {
        if (StartsWith(words, selection)) {
            words.erase(words.begin(), words.begin() + static_cast<long>(selection.size()));
            break;
        }
    }
    return Join(words);
}

// The picture fitted into a fixed frame: square pixels, scaled to fit with its
// shape, centred on black.
std::string Fit(int width, int height) {
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    // The first scale makes the pixels square, so that the second compares true shapes. A 640x360
    // picture for a 320x240 frame shrinks to 320x180, and the pad puts (240-180)/2 = 30 black rows
    // above it and as many below.
    return "scale=w=iw*sar:h=ih,scale=w=" + w + ":h=" + h +
           ":force_original_aspect_ratio=decrease:force_divisible_by=2,pad=w=" + w + ":h=" + h +
           ":x=(ow-iw)/2:y=(oh-ih)/2,setsar=1";
}
// Rounds each side down to an even number: 175x143 becomes 174x142, and 640x360 stays as it is.
const std::string kEven = "scale=w=trunc(iw/2)*2:h=trunc(ih/2)*2";

// A row may leave the destination out and then gets the Matroska file, so that the option rules
// show without a container rule on top.
struct Case {
    std::string legacy;
    std::string modern;
    std::string destination = "/out/clip.mkv";
};

// Uses EXPECT and names the options in the message, so one wrong row neither hides the rows after
// it nor has to be searched for.
void ExpectRewrites(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(Rewrite(c.legacy, c.destination), c.modern)
            << "options: " << c.legacy << ", destination: " << c.destination;
    }
}

// A bare number is in kilobits and gets a "k", fractions included, while a value with a suffix of
// its own keeps it. Without the unit FFmpeg would read 360 as 360 bits per second. The name
// changes on its own account: -b becomes -b:v, but -bt and -maxrate stay.
TEST(OptionUnits, KilobitRatesGetTheirUnitAndSuffixedValuesStay) {
    ExpectRewrites({
        {"-b 360", "-b:v 360k"},
        {"-ab 48", "-b:a 48k"},
        {"-bt 60", "-bt 60k"},
        {"-maxrate 1500", "-maxrate 1500k"},
        {"-minrate 100", "-minrate 100k"},
        {"-b 1.5", "-b:v 1.5k"},
        {"-b 360k", "-b:v 360k"},
        {"-b 2M", "-b:v 2M"},
        {"-maxrate 1500k", "-maxrate 1500k"},
    });
}

// Unlike the rates, a bare buffer size counts kilobytes of 1024 bytes, so it is multiplied out and
// not given a suffix: 128 * 1024 * 8 = 1048576 bits, and 0.5 gives 4096. A suffixed value is taken
// to be in bits already and passes through.
TEST(OptionUnits, BufferSizeInKilobytesBecomesBits) {
    ExpectRewrites({
        {"-bufsize 128", "-bufsize 1048576"},
        {"-bufsize 1", "-bufsize 8192"},
        {"-bufsize 0.5", "-bufsize 4096"},
        {"-bufsize 2M", "-bufsize 2M"},
    });
}

// Only the option name gains its stream letter here; values such as DX50 or 0x0055 are copied as
// they stand.
TEST(OptionSpellings, VideoAndAudioOptionsNameTheirStream) {
    ExpectRewrites({
        {"-b 360 -ab 48", "-b:v 360k -b:a 48k"},
        {"-qscale 5", "-q:v 5"},
        {"-vtag DX50", "-tag:v DX50"},
        {"-atag 0x0055", "-tag:a 0x0055"},
    });
}

// The scale goes away whether it stands before or after -vcodec, so the encoder has to be known
// before -qscale can be decided. This holds for the old name h264; a job that says libx264 gets
// the value as -crf, as the Quality test shows.
TEST(OptionSpellings, QuantiserScaleIsDroppedForX264Only) {
    ExpectRewrites({
        {"-vcodec h264 -qscale 25", "-c:v libx264 -vf " + kEven},
        {"-qscale 25 -vcodec h264 -g 250", "-c:v libx264 -g 250 -vf " + kEven},
        {"-vcodec mpeg4 -qscale 25", "-c:v mpeg4 -q:v 25"},
    });
}

// -sameq has no counterpart today and must not reach FFmpeg. An encoder with a known scale gets a
// fixed value instead, 2 for the -q:v encoders and 18 for x264's -crf, unless the job gives a bit
// rate or a quantiser, which then wins. With no video encoder named, or with one that has no rule,
// such as libtheora, the option is just dropped.
TEST(SameQuality, BecomesAFixedHighQualityOnlyWithoutABitRate) {
    ExpectRewrites({
        {"-vcodec mpeg1video -sameq", "-c:v mpeg1video -q:v 2"},
        {"-vcodec wmv2 -sameq", "-c:v wmv2 -q:v 2"},
        {"-vcodec rv20 -sameq", "-c:v rv20 -q:v 2"},
        {"-vcodec mpeg4 -sameq", "-c:v mpeg4 -q:v 2"},
        {"-vcodec xvid -sameq", "-c:v libxvid -q:v 2"},
        {"-vcodec h264 -sameq", "-c:v libx264 -crf 18 -vf " + kEven},
        {"-b 360 -vcodec mpeg4 -sameq", "-b:v 360k -c:v mpeg4"},
        {"-vcodec mpeg4 -qscale 4 -sameq", "-c:v mpeg4 -q:v 4"},
        {"-vcodec libtheora -sameq", "-c:v libtheora"},
        {"-sameq", ""},
        // The MOV rule names MPEG-4 part 2, which takes the fixed quality.
        {"-sameq", "-q:v 2 -c:v mpeg4", "/out/clip.mov"},
    });
}

// FFmpeg uses one -vf per output stream, and a later one replaces an earlier one, so all filters
// must share a chain. In the third case -vf hflip stands before -b and -s, so the merged chain
// takes that place; yadif leads it although -deinterlace came last. Deinterlacing has to see the
// original lines, before any scaling mixes the two fields.
TEST(Deinterlace, BecomesYadifFirstInTheOneFilterChain) {
    ExpectRewrites({
        // The frame size fits the picture at the end of the chain, after
        // yadif, where the first of the filter options stood.
        {"-s 320x240 -deinterlace", "-vf yadif," + Fit(320, 240)},
        {"-deinterlace -vf hflip", "-vf yadif,hflip"},
        {"-r 25 -vf hflip -b 360 -s 320x240 -deinterlace",
         "-r 25 -vf yadif,hflip," + Fit(320, 240) + " -b:v 360k"},
        {"-vf hflip", "-vf hflip"},
    });
}

// Only a size of two positive numbers becomes filters. A name such as vga and the zero width of
// 0x240 pass through as -s. For a sound-only destination the size and yadif both disappear, since
// a filter would have no encoded picture to work on.
TEST(FrameSize, FitsThePictureWithItsShapeIntoTheFrame) {
    ExpectRewrites({
        {"-s 320x240", "-vf " + Fit(320, 240)},
        {"-s 175x143 -vcodec mpeg4", "-vf " + Fit(175, 143) + " -c:v mpeg4"},
        // FFmpeg's own names of sizes are left to it.
        {"-s vga", "-s vga"},
        {"-s 0x240", "-s 0x240"},
        // A size for a sound-only file has no picture to act on.
        {"-s 320x240 -deinterlace -acodec mp3", "-c:a libmp3lame -c:v copy", "/out/a.mp3"},
        {"-s 320x240 -acodec pcm_s16le", "-c:a pcm_s16le -vn", "/out/a.wav"},
    });
}

// A size that ends in ">" is an upper limit and not a frame: no pad is added and a smaller picture
// is left at its size. Which side is written first makes no difference, so 1920x1080> and
// 1080x1920> give the same chain.
TEST(FrameSize, ALimitOnlyShrinksAndTurnsWithTheLongSide) {
    // For a 4000x3000 picture the box is min(4000,1920) by min(3000,1080), and keeping the shape
    // gives 1440x1080. An upright 3000x4000 picture gets the box 1080x1920 and ends as 1080x1440.
    // The single quotes keep the commas inside min and if from being read as separators between
    // filters.
    const std::string limit =
        "scale=w=iw*sar:h=ih,scale=w='min(iw,if(gte(iw,ih),1920,1080))':h='min(ih,if(gte(iw,ih),"
        "1080,1920))':force_original_aspect_ratio=decrease:force_divisible_by=2,setsar=1";
    ExpectRewrites({
        {"-s 1920x1080>", "-vf " + limit},
        {"-s 1080x1920>", "-vf " + limit},
        {"-deinterlace -s 1920x1080>", "-vf yadif," + limit},
    });
}

// x264 and x265 refuse odd sides in the usual 4:2:0 format, so a job without a size gets the
// rounding filter, placed after yadif. VP9 has no such need, and a frame from -s takes the place
// of the rounding. The speed settings come last, after the filters.
TEST(FrameSize, EncodersThatNeedEvenSizesGetThemWhenNoSizeIsGiven) {
    ExpectRewrites({
        {"-vcodec libx265", "-c:v libx265 -vf " + kEven + " -preset medium"},
        {"-vcodec h264 -deinterlace", "-c:v libx264 -vf yadif," + kEven},
        {"-vcodec libvpx-vp9", "-c:v libvpx-vp9 -deadline good -cpu-used 2 -row-mt 1"},
        {"-vcodec h264 -s 320x240", "-c:v libx264 -vf " + Fit(320, 240)},
    });
}

// The same -qscale means -crf for these encoders, and the value is copied unchanged. libvpx-vp9
// and libaom-av1 also need "-b:v 0", since otherwise a bit rate would still cap the quality; a job
// with its own -b keeps that rate, so the zero is left out. With a sound-only destination the
// value goes to the sound as -q:a.
TEST(Quality, TodaysEncoderNamesTakeTheQuantiserAsConstantQuality) {
    ExpectRewrites({
        {"-vcodec libx264 -qscale 21",
         "-c:v libx264 -crf 21 -vf " + kEven + " -preset medium -pix_fmt yuv420p"},
        {"-vcodec libvpx-vp9 -qscale 32",
         "-c:v libvpx-vp9 -crf 32 -b:v 0 -deadline good -cpu-used 2 -row-mt 1"},
        // A bit rate given makes it the ceiling of constrained quality.
        {"-b 900 -vcodec libvpx-vp9 -qscale 32",
         "-b:v 900k -c:v libvpx-vp9 -crf 32 -deadline good -cpu-used 2 -row-mt 1"},
        {"-vcodec libsvtav1 -qscale 35", "-c:v libsvtav1 -crf 35 -preset 8"},
        {"-vcodec libaom-av1 -qscale 30", "-c:v libaom-av1 -crf 30 -b:v 0 -cpu-used 6 -row-mt 1"},
        // Without a picture the scale is the sound's.
        {"-qscale 0 -acodec mp3", "-q:a 0 -c:a libmp3lame -c:v copy", "/out/a.mp3"},
        {"-qscale 6 -acodec libvorbis", "-q:a 6 -c:a libvorbis -vn", "/out/a.ogg"},
    });
}

// The decimals are rounded forms of the NTSC rates: 30000/1001 is 29.97003 and 24000/1001 is
// 23.976024. Whole rates and a ready fraction stay as written.
TEST(FrameRates, NtscDecimalsBecomeExactFractions) {
    ExpectRewrites({
        {"-r 29.97", "-r 30000/1001"},
        {"-r 23.976", "-r 24000/1001"},
        {"-r 59.94", "-r 60000/1001"},
        {"-r 25", "-r 25"},
        {"-r 11", "-r 11"},
        {"-r 30000/1001", "-r 30000/1001"},
    });
}

// A name FFmpeg still knows, such as aac or mpeg4, passes through, and a name without a rule does
// too. Choosing amr_nb brings in its sample rate and channel count even when the job says nothing
// about them.
TEST(EncoderNames, OldNamesBecomeTodaysEncoders) {
    ExpectRewrites({
        {"-vcodec xvid", "-c:v libxvid"},
        {"-vcodec h264", "-c:v libx264 -vf " + kEven},
        {"-acodec mp3", "-c:a libmp3lame"},
        {"-acodec amr_nb", "-c:a libopencore_amrnb -ar 8000 -ac 1"},
        {"-acodec aac", "-c:a aac"},
        {"-vcodec mpeg4 -acodec ac3", "-c:v mpeg4 -c:a ac3"},
        // No encoder has these names today; FFmpeg reports them.
        {"-vcodec vc9", "-c:v vc9"},
        {"-acodec mp3adu", "-c:a mp3adu"},
    });
}

// AMR-NB has a fixed set of rates. A request of 48 lies above them all and gets the highest,
// 12200; 10 falls between 7950 and 10200 and gets 7950; 4 lies below the lowest, which is then
// used. The result is in plain bits per second, so no "k" may follow it. A word that is no number
// is left for FFmpeg to judge.
TEST(AmrNb, TakesTheNearestBitRateNotAboveTheRequest) {
    const std::vector<std::pair<std::string_view, std::string_view>> rates = {
        {"48", "12200"}, {"12.2", "12200"}, {"12.2k", "12200"}, {"10", "7950"},
        {"7.4", "7400"}, {"6.7k", "6700"},  {"4", "4750"},      {"fast", "fast"},
    };
    // The request already asks for 8000 Hz mono, so any difference in the result comes from the
    // bit rate alone.
    for (const auto& [requested, chosen] : rates) {
        EXPECT_EQ(Rewrite("-acodec amr_nb -ab " + std::string(requested) + " -ar 8000 -ac 1"),
                  "-c:a libopencore_amrnb -b:a " + std::string(chosen) + " -ar 8000 -ac 1")
            << requested;
    }
}

// A value given is corrected where it stands and a missing one is appended: "-ac 2" alone turns
// into "-ac 1" with "-ar 8000" behind it. Without amr_nb the same options are left alone.
TEST(AmrNb, AlwaysGetsEightKilohertzMono) {
    ExpectRewrites({
        {"-acodec amr_nb -ar 44100 -ac 2", "-c:a libopencore_amrnb -ar 8000 -ac 1"},
        {"-acodec amr_nb -ac 2", "-c:a libopencore_amrnb -ac 1 -ar 8000"},
        {"-ar 44100 -ac 2", "-ar 44100 -ac 2"},
    });
}

// The container is FLV either by the last extension or by an explicit -f flv, which counts even
// for an .mkv name. "clip.flv.avi" is therefore an AVI, keeps h263 and gets the sound encoder of
// the AVI rule.
TEST(Containers, FlvTakesSorensonH263) {
    ExpectRewrites({
        {"-vcodec h263", "-c:v flv", "/out/clip.flv"},
        {"-vcodec h263", "-c:v h263 -c:a mp2", "/out/clip.flv.avi"},
        {"-vcodec h263 -f flv", "-c:v flv -f flv"},
        {"-vcodec h263", "-c:v h263", "/out/clip.3gp"},
    });
}

// The rule needs both an MPEG extension, in either case of letters, and AAC sound. The file keeps
// its .mpg name and just the format inside changes, so the -f mp4 must be explicit: FFmpeg would
// otherwise pick the format from the name.
TEST(Containers, ProgramStreamWithAacIsWrittenAsMp4) {
    ExpectRewrites({
        {"-vcodec mpeg4 -acodec aac", "-c:v mpeg4 -c:a aac -f mp4", "/out/clip.mpg"},
        {"-acodec aac", "-c:a aac -f mp4", "/out/clip.MPEG"},
        {"-vcodec mpeg1video", "-c:v mpeg1video", "/out/clip.mpg"},
        // A format the job names itself is left as it is.
        {"-f mpeg -acodec aac", "-f mpeg -c:a aac", "/out/clip.mpg"},
    });
}

// -vn is checked as the last word and the selection as the first, so the picture is neither mapped
// nor encoded. It is the destination that decides and not the options: MP3 sound going into an
// .avi still leaves room for a picture.
TEST(Containers, SoundOnlyDestinationsLeaveThePictureOut) {
    // Clip.WMA is in capitals to show that the extension is compared without regard to case.
    for (std::string_view destination :
         {"/out/clip.wav", "/out/Clip.WMA", "/out/clip.opus", "/out/clip.ogg", "/out/clip.oga"}) {
        const Words modern = TranslatedWords("-acodec pcm_s16le", destination);
        EXPECT_TRUE(StartsWith(modern, kAudioSelection)) << destination;
        EXPECT_EQ(modern.back(), "-vn") << destination;
    }
    EXPECT_EQ(Translated("-acodec mp3", "/out/clip.avi").find("-vn"), std::string::npos);
    // An Ogg file with a picture codec named holds the picture.
    EXPECT_EQ(Rewrite("-vcodec theora", "/out/clip.ogg"), "-c:v theora");
}

// These files may hold a cover, so the picture is mapped and copied instead of being shut out with
// -vn. Copying keeps the cover's own format. A -f that names the same format as the extension
// changes nothing, while -f wav on an .mp3 name turns the cover off.
TEST(Containers, SoundFilesThatHoldACoverGetTheInputsCover) {
    for (std::string_view destination : {"/out/clip.mp3", "/out/clip.M4A", "/out/clip.flac"}) {
        // Asks for an mpeg4 picture on purpose: the requested video encoder has to give way to the
        // copy.
        const Words modern = TranslatedWords("-vcodec mpeg4 -acodec aac", destination);
        EXPECT_TRUE(StartsWith(modern, kCoverSelection)) << destination;
        EXPECT_EQ(Join(Words(modern.end() - 2, modern.end())), "-c:v copy") << destination;
    }
    EXPECT_EQ(Rewrite("-f mp3 -acodec mp3", "/out/a.mp3"), "-f mp3 -c:a libmp3lame -c:v copy");
    // A format forced instead may take no picture.
    EXPECT_EQ(Rewrite("-f wav", "/out/a.mp3"), "-f wav -vn");
}

// Where a job names no encoder, FFmpeg's own choice for the container is replaced by a named one:
// mp2 sound for AVI, MP3 sound for WMV and ASF, mpeg4 video for MOV. It is appended at the end. A
// job that names its encoder keeps it, and -f avi brings in the rule without an .avi name.
TEST(Containers, DefaultsThatChangedSinceAreNamed) {
    ExpectRewrites({
        {"-ac 2", "-ac 2 -c:a mp2", "/out/clip.avi"},
        {"-acodec aac", "-c:a aac", "/out/clip.avi"},
        {"-f avi", "-f avi -c:a mp2"},
        {"-ac 2", "-ac 2 -c:a libmp3lame", "/out/clip.wmv"},
        {"-ac 2", "-ac 2 -c:a libmp3lame", "/out/clip.asf"},
        {"-b 360", "-b:v 360k -c:v mpeg4", "/out/clip.mov"},
        {"-vcodec h264", "-c:v libx264 -vf " + kEven, "/out/clip.mov"},
    });
}

// The buffer bounds the size of a frame: 480k bits are 60000 bytes, under the limit of 65536. A
// job with its own values keeps them and gets just the unit rules, so 32 becomes 32 * 8192 =
// 262144 bits, which is 32768 bytes and below the limit too.
TEST(Containers, RealMediaVideoFramesAreKeptBelow64Kilobytes) {
    ExpectRewrites({
        {"-vcodec rv20", "-c:v rv20 -maxrate:v 100M -bufsize:v 480k", "/out/clip.rm"},
        {"-vcodec rv20 -bufsize 32 -maxrate 500", "-c:v rv20 -bufsize 262144 -maxrate 500k",
         "/out/clip.rm"},
    });
}

// Compares through Translated, because Rewrite would strip the very words under test. A single
// -map in the job turns the automatic selection off altogether.
TEST(StreamSelection, FirstPictureThatIsNoCoverAndFirstSound) {
    EXPECT_EQ(Translated("-vcodec mpeg4", "/out/clip.avi"),
              "-map 0:V:0? -map 0:a:0? -c:v mpeg4 -c:a mp2");
    EXPECT_EQ(Translated("-acodec pcm_s16le", "/out/clip.wav"), "-map 0:a:0? -c:a pcm_s16le -vn");
    // A job that picks its own streams keeps its choice.
    EXPECT_EQ(Translated("-map 0:1 -vcodec mpeg4", "/out/clip.mkv"), "-map 0:1 -c:v mpeg4");
}

// Words without a rule are copied one by one, so a value that starts with a dash, like the -2 of
// -strict, survives, and so does a made-up flag such as -foo. A known option at the very end of
// the line must not read past it for its value.
TEST(UnknownOptions, PassThroughUnchangedInTheirPlace) {
    ExpectRewrites({
        {"-target ntsc-dvd -foo -s vga -aspect 4:3 -g 250",
         "-target ntsc-dvd -foo -s vga -aspect 4:3 -g 250"},
        {"-b 360 -strict -2", "-b:v 360k -strict -2"},
        // An option without its value is left for FFmpeg to report.
        {"-vcodec", "-vcodec"},
    });
}

// The list follows the rewritten job and not the words given: it holds today's names, includes the
// mp2 that the AVI rule adds, and leaves out mpeg4 where an MP3 file just copies a cover. "copy"
// is no encoder and does not count.
TEST(Encoders, AreTheOnesTheOptionsAskFor) {
    const auto encoders = [](std::string_view options, std::string_view destination) {
        return TranslateOptions(SplitWords(std::string(options)), destination).encoders;
    };
    using Names = Words;
    EXPECT_EQ(encoders("-vcodec xvid -acodec mp3", "/o/a.mkv"), (Names{"libxvid", "libmp3lame"}));
    EXPECT_EQ(encoders("-vcodec mpeg4", "/o/a.avi"), (Names{"mpeg4", "mp2"}));
    EXPECT_EQ(encoders("-vcodec mpeg4 -acodec mp3", "/o/a.mp3"), (Names{"libmp3lame"}));
    EXPECT_EQ(encoders("-vcodec copy -acodec copy", "/o/a.mkv"), Names{});
}

// Only the part after the last dot of the file name counts, returned with its dot. The dot in the
// folder name "/out.d" must not be taken for one, so a file without an extension gives an empty
// string.
TEST(Extensions, ComeFromTheFileNameInLowerCase) {
    EXPECT_EQ(converter::LowerCaseExtension("/out/Clip.MP3"), ".mp3");
    EXPECT_EQ(converter::LowerCaseExtension("/out.d/clip"), "");
    EXPECT_EQ(converter::LowerCaseExtension("clip.tar.WMV"), ".wmv");
}

// What each preset means for today's FFmpeg, all rules together.
TEST(PresetCommands, EveryPresetIsRewrittenForTodaysFfmpeg) {
    // Written out in full and in the order of kPresetRows, so a changed rule shows up at each
    // preset it touches. A new preset needs a row at the same place here.
    const std::pair<std::string_view, std::string> expected[] = {
        {"AVI (MPEG4-DivX-Compatible)", "-b:v 360k -r 30000/1001 -vf yadif," + Fit(320, 240) +
                                            " -c:v mpeg4 -b:a 48k -ar 22050 -ac 2 -c:a mp2"},
        {"AVI (MPEG4-DivX-Best Quality)",
         "-b:v 360k -r 30000/1001 -vf yadif," + Fit(320, 240) + " -c:v mpeg4 -ac 2 -c:a mp2"},
        {"AVI (MPEG4-XviD-Compatible)", "-b:v 360k -r 30000/1001 -vf yadif," + Fit(320, 240) +
                                            " -c:v libxvid -b:a 48k -ar 22050 -ac 2 -c:a mp2"},
        {"AVI (MPEG4-XviD-Best Quality)",
         "-b:v 360k -r 30000/1001 -vf yadif," + Fit(320, 240) + " -c:v libxvid -ac 2 -c:a mp2"},
        {"iPOD Video (320x240) MPEG4",
         "-b:v 512k -vf " + Fit(320, 240) +
             " -c:v mpeg4 -aspect 4:3 -c:a aac -b:a 64k -ar 44100 -ac 2 -f mp4"},
        {"iPOD Video2 (640x480) MPEG4",
         "-b:v 1200k -vf " + Fit(640, 480) +
             " -c:v mpeg4 -aspect 4:3 -c:a aac -b:a 80k -ar 44100 -ac 2 -f mp4"},
        {"iPhone Video", "-b:v 1200k -vf " + Fit(320, 240) +
                             " -c:v mpeg4 -aspect 4:3 -c:a aac -b:a 80k -ar 44100 -ac 2 -f mp4"},
        {"iPOD Nano (MP3)", "-c:a libmp3lame -c:v copy"},
        {"iPOD Mini (MP3)", "-c:a libmp3lame -c:v copy"},
        {"iPOD Shuffle (MP3)", "-c:a libmp3lame -c:v copy"},
        {"MPEG (Max Compatible)", "-r 30000/1001 -c:v mpeg1video -vf yadif -q:v 2 -ar 44100 -ac 2"},
        {"MPEG (Best Quality)", "-r 30000/1001 -c:v mpeg1video -vf yadif -q:v 2 -ac 2"},
        {"WMV(WindowsMedia-Compatible)",
         "-c:v wmv2 -vf yadif -q:v 2 -ar 44100 -ac 2 -c:a libmp3lame"},
        {"WMV(WindowsMedia-Best Quality)", "-c:v wmv2 -vf yadif -q:v 2 -ac 2 -c:a libmp3lame"},
        {"RM (RealONE/RealPlayer)",
         "-c:v rv20 -vf yadif -q:v 2 -ar 44100 -ac 2 -maxrate:v 100M -bufsize:v 480k"},
        {"QuickTime MOV", "-b:v 360k -r 30000/1001 -vf yadif," + Fit(320, 240) +
                              " -c:a aac -b:a 48k -ar 44100 -ac 2 -c:v mpeg4"},
        {"FLV (Flash Live Video)", "-b:v 360k -r 25 -vf " + Fit(352, 288) +
                                       " -c:v flv -c:a libmp3lame -b:a 64k -ar 22050 -ac 1"},
        {"Sony PSP (Normal)", "-b:v 512k -r 30000/1001 -vf " + Fit(368, 208) +
                                  " -c:v libxvid -c:a aac -b:a 64k -ar 24000 -ac 2"},
        {"Sony PSP (Excellent Quality)", "-b:v 768k -r 30000/1001 -vf " + Fit(368, 208) +
                                             " -c:v libxvid -c:a aac -b:a 64k -ar 24000 -ac 2"},
        {"Sony PSP (Minimal Size)", "-b:v 216k -r 30000/1001 -vf " + Fit(160, 112) +
                                        " -c:v libxvid -c:a aac -b:a 64k -ar 24000 -ac 2"},
        {"Sony PSP (PSP AVC)", "-b:v 400k -r 30000/1001 -vf " + Fit(368, 208) +
                                   " -c:v libx264 -bufsize 1048576 -g 250 -maxrate 1500k -c:a aac "
                                   "-b:a 128k -ar 48000 -ac 2"},
        {"Zune MPEG-4 Video", "-b:v 1500k -r 30000/1001 -vf " + Fit(320, 240) +
                                  " -c:v mpeg4 -c:a aac -b:a 128k -ar 48000 -ac 2"},
        {"Zune MPEG-4 AVC", "-b:v 1500k -r 30000/1001 -vf " + Fit(320, 240) +
                                " -c:v libx264 -bufsize 1048576 -g 250 -maxrate 1500k -c:a aac "
                                "-b:a 64k -ar 48000 -ac 2"},
        {"Zune WMV", "-b:v 1500k -r 30000/1001 -vf " + Fit(320, 240) +
                         " -c:v wmv2 -c:a libmp3lame -b:a 128k -ar 48000 -ac 2"},
        {"3GP (for Mobile)",
         "-b:v 120k -r 11 -vf " + Fit(176, 144) +
             " -c:v h263 -bt 60k -c:a libopencore_amrnb -b:a 12200 -ar 8000 -ac 1"},
        {"3G2 (for Mobile)",
         "-b:v 120k -r 11 -vf " + Fit(176, 144) +
             " -c:v mpeg4 -bt 60k -c:a libopencore_amrnb -b:a 12200 -ar 8000 -ac 1"},
        {"WAVE Sound (WAV)", "-f wav -c:a pcm_s16le -b:a 128k -ar 41000 -ac 2 -vn"},
        {"MP3 Sound (MP3)", "-f mp3 -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 -c:v copy"},
        {"MP4 (H.264-AAC-Original Size)", "-c:v libx264 -crf 21 -c:a aac -b:a 160k -vf " + kEven +
                                              " -preset medium -pix_fmt yuv420p"},
        {"MP4 (H.264-AAC-1080p)",
         "-vf " +
             std::string("scale=w=iw*sar:h=ih,scale=w='min(iw,if(gte(iw,ih),1920,1080))':h='min(ih,"
                         "if(gte(iw,ih),1080,1920))':force_original_aspect_ratio=decrease:force_"
                         "divisible_by=2,setsar=1") +
             " -c:v libx264 -crf 21 -c:a aac -b:a 160k -preset medium -pix_fmt yuv420p"},
        {"MP4 (H.264-AAC-720p)",
         "-vf " +
             std::string("scale=w=iw*sar:h=ih,scale=w='min(iw,if(gte(iw,ih),1280,720))':h='min(ih,"
                         "if(gte(iw,ih),720,1280))':force_original_aspect_ratio=decrease:force_"
                         "divisible_by=2,setsar=1") +
             " -c:v libx264 -crf 21 -c:a aac -b:a 160k -preset medium -pix_fmt yuv420p"},
        {"WebM (VP9-Opus)",
         "-c:v libvpx-vp9 -crf 32 -b:v 0 -c:a libopus -b:a 128k -deadline good -cpu-used 2 -row-mt "
         "1"},
        {"MKV (H.265-AAC)",
         "-c:v libx265 -crf 26 -c:a aac -b:a 160k -vf " + kEven + " -preset medium"},
        {"MP4 (AV1-Opus)", "-c:v libsvtav1 -crf 35 -c:a libopus -b:a 128k -preset 8"},
        {"M4A Sound (AAC)", "-c:a aac -b:a 192k -c:v copy"},
        {"FLAC Sound (FLAC)", "-c:a flac -c:v copy"},
        {"Opus Sound (Opus)", "-c:a libopus -b:a 160k -vn"},
        {"Ogg Sound (Vorbis)", "-q:a 6 -c:a libvorbis -vn"},
        {"MP3 (best, V0)", "-q:a 0 -c:a libmp3lame -c:v copy"},
        {"WMA", "-c:a libmp3lame -b:a 128k -ar 48000 -ac 2 -vn"},
    };
    // Both tables are read with one index, so their lengths must agree before the loop starts; a
    // shorter preset table would be read past its end.
    ASSERT_EQ(std::size(expected), std::size(test_support::kPresetRows));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const test_support::PresetRow& preset = test_support::kPresetRows[i];
        // One row out of place would shift all that follow, so the first name that differs ends
        // the test.
        ASSERT_EQ(preset.name, expected[i].first);
        // The preset's own extension decides which container rules take part, such as -f mp4 for
        // the iPOD presets with .mpg.
        const std::string destination = "/out/clip" + std::string(preset.extension);
        EXPECT_EQ(Rewrite(preset.options, destination), expected[i].second) << preset.name;
    }
}

}  // namespace
