// Every preset that fixes a frame size, with the real FFmpeg, on pictures of
// every shape: the result keeps its frame size and shows the whole picture
// with its own shape, centred between black bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/support/process_support.h"

namespace {

using test_support::ProcessResult;
using test_support::TemporaryDirectory;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// One source picture and the shape it must still have after conversion.
struct Input {
    std::string_view name;
    // A white picture of this storage size and sample aspect.
    std::string_view lavfi;
    // Set while the frames are copied: FFmpeg writes a rotation only then.
    Words copyOptions;
    double displayAspect;  // width by height as a player shows it
};

// The display aspect is the storage size times the sample aspect: 360/240 times 32/27 is 16/9. A
// quarter turn swaps the sides, so 320x180 is shown as 9/16. A converter that looked only at the
// stored size would get these two wrong.
const Input kInputs[] = {
    {"wide", "color=white:s=320x180:r=25:d=1", {}, 16.0 / 9},
    {"classic", "color=white:s=320x240:r=25:d=1", {}, 4.0 / 3},
    {"upright", "color=white:s=180x320:r=25:d=1", {}, 9.0 / 16},
    // DVD-like storage, shown 16:9.
    {"anamorphic", "color=white:s=360x240:r=25:d=1,setsar=32/27", {}, 16.0 / 9},
    // A phone's landscape frames marked to be shown turned upright.
    {"rotated", "color=white:s=320x180:r=25:d=1", {"-metadata:s:v:0", "rotate=90"}, 9.0 / 16},
};

// A preset, the extension its output file is looked up by, and the frame size that file must have.
struct FixedSize {
    std::string_view preset;
    std::string_view extension;
    int width;
    int height;
};

const FixedSize kFixedSizes[] = {
    {"AVI (MPEG4-DivX-Compatible)", ".avi", 320, 240},
    {"AVI (MPEG4-DivX-Best Quality)", ".avi", 320, 240},
    {"AVI (MPEG4-XviD-Compatible)", ".avi", 320, 240},
    {"AVI (MPEG4-XviD-Best Quality)", ".avi", 320, 240},
    {"iPOD Video (320x240) MPEG4", ".mpg", 320, 240},
    {"iPOD Video2 (640x480) MPEG4", ".mpg", 640, 480},
    {"iPhone Video", ".mpg", 320, 240},
    {"QuickTime MOV", ".mov", 320, 240},
    {"FLV (Flash Live Video)", ".flv", 352, 288},
    {"Sony PSP (Normal)", ".avi", 368, 208},
    {"Sony PSP (Excellent Quality)", ".avi", 368, 208},
    {"Sony PSP (Minimal Size)", ".avi", 160, 112},
    {"Sony PSP (PSP AVC)", ".avi", 368, 208},
    {"Zune MPEG-4 Video", ".avi", 320, 240},
    {"Zune MPEG-4 AVC", ".avi", 320, 240},
    {"Zune WMV", ".wmv", 320, 240},
    {"3GP (for Mobile)", ".3gp", 176, 144},
    {"3G2 (for Mobile)", ".3g2", 176, 144},
};

// GoogleTest finds this by argument-dependent lookup and prints the preset's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const FixedSize& size, std::ostream* out) {
    *out << size.preset;
}

// Both edges are inclusive, so a width is right - left + 1. The default box is empty: -1 - 0 + 1
// is 0.
struct Box {
    int left = 0;
    int top = 0;
    int right = -1;  // inclusive
    int bottom = -1;

    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// The inputs are made once for the suite and shared, as they depend on no preset; dir_ is new for
// each test and takes its frames, logs and outputs.
class PictureShape : public ::testing::TestWithParam<FixedSize> {
  protected:
    static void SetUpTestSuite() {
        inputs_ = std::make_unique<TemporaryDirectory>();
        for (const Input& input : kInputs) {
            const std::string made = InputPath(input) + ".made.mp4";
            // The picture is encoded first, under a name of its own, because the copy below needs
            // a finished file to read.
            Ffmpeg({"-f", "lavfi", "-i", std::string(input.lavfi), "-c:v", "mpeg4", "-q:v", "2",
                    made});
            Words copy = {"-i", made, "-c", "copy"};
            // These must stand after the input and before the output name, as FFmpeg applies
            // options to the next file it is given.
            copy.insert(copy.end(), input.copyOptions.begin(), input.copyOptions.end());
            copy.push_back(InputPath(input));
            Ffmpeg(copy);
        }
    }
    // Returns void because ASSERT_EQ needs that; a failure ends this call, not its caller.
    static void Ffmpeg(const Words& arguments) {
        Words all = {"-nostdin", "-v", "error", "-y"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const ProcessResult result = test_support::RunProgram(
            test_support::ProgramOnPath("ffmpeg"), all, {}, inputs_->Path() / "make.log");
        ASSERT_EQ(result.status, 0) << result.output;
    }
    static void TearDownTestSuite() { inputs_.reset(); }

    static std::string InputPath(const Input& input) {
        return (inputs_->Path() / (std::string(input.name) + ".mp4")).string();
    }

    // The first frame's brightness, one byte a pixel, row by row.
    std::string GrayFrame(const fs::path& file, const FixedSize& size) const {
        const fs::path raw = dir_.Path() / "frame.gray";
        const ProcessResult decoded = test_support::RunProgram(
            test_support::ProgramOnPath("ffmpeg"),
            {"-nostdin", "-v", "error", "-y", "-i", file.string(), "-frames:v", "1", "-f",
             "rawvideo", "-pix_fmt", "gray", raw.string()},
            {}, dir_.Path() / "decode.log");
        // EXPECT and not ASSERT, since a function that returns a value cannot use the latter.
        EXPECT_EQ(decoded.status, 0) << decoded.output;
        std::string pixels = test_support::ReadFile(raw);
        // With one byte a pixel the length gives the frame size away: 320x240 must be 76800 bytes.
        EXPECT_EQ(pixels.size(), static_cast<std::size_t>(size.width * size.height))
            << "the frame size changed";
        return pixels;
    }

    // The rows and columns that hold a bright pixel.
    static Box BrightBox(const std::string& pixels, int width, int height) {
        // Starts inside out, so the first bright pixel sets all four edges. With none, the width
        // stays negative, -1 - 320 + 1 = -320 for a 320 wide frame, and the caller's check for a
        // picture fails.
        Box box{width, height, -1, -1};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Plain char may be signed, and a white 255 would then read as -1 and count as
                // dark.
                if (static_cast<unsigned char>(pixels[y * width + x]) > 128) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
            }
        }
        return box;
    }

    TemporaryDirectory dir_;
    // A pointer, so that the folder is made in SetUpTestSuite and goes in TearDownTestSuite, not
    // with the program's other statics.
    static std::unique_ptr<TemporaryDirectory> inputs_;
};

std::unique_ptr<TemporaryDirectory> PictureShape::inputs_;

TEST_P(PictureShape, FitsEveryShapeBetweenBlackBars) {
    const FixedSize& size = GetParam();
    for (const Input& input : kInputs) {
        SCOPED_TRACE(std::string(input.name));
        const fs::path out = dir_.Path() / "out";
        fs::create_directories(out);
        const ProcessResult converted = test_support::RunProgram(
            QUORVANE_CLI,
            {"--preset", std::string(size.preset), "--output-dir", out.string(), InputPath(input)},
            {}, dir_.Path() / "run.log");
        ASSERT_EQ(converted.status, 0) << converted.output;
        const std::string pixels =
            GrayFrame(out / (std::string(input.name) + std::string(size.extension)), size);
        // GrayFrame has already recorded the failure; going on would let BrightBox index past the
        // end of a short frame.
        if (pixels.size() != static_cast<std::size_t>(size.width * size.height)) {
            continue;
        }
        const Box box = BrightBox(pixels, size.width, size.height);
        ASSERT_GT(box.Width(), 0) << "no picture";

        // The picture touches two opposite edges and keeps its shape.
        const double frameAspect = static_cast<double>(size.width) / size.height;
        // The wider of the two shapes decides. In a 320x240 frame (4/3) a 16/9 picture fills the
        // width and is 320 / (16/9) = 180 high, while a 9/16 one fills the height and is 240 *
        // 9/16 = 135 wide. Equal shapes fill both.
        const bool fillsWidth = input.displayAspect >= frameAspect;
        const int expectedWidth =
            fillsWidth ? size.width : static_cast<int>(size.height * input.displayAspect);
        const int expectedHeight =
            fillsWidth ? static_cast<int>(size.width / input.displayAspect) : size.height;
        // Even sizes, chroma and the encoders' edges cost a few pixels.
        constexpr int kSlack = 4;
        EXPECT_NEAR(box.Width(), expectedWidth, kSlack);
        EXPECT_NEAR(box.Height(), expectedHeight, kSlack);
        // Centred: the bars on either side differ by little.
        EXPECT_NEAR(box.left, size.width - 1 - box.right, kSlack);
        // Each pair compares the bar before the picture with the one after it. A picture 135 wide
        // in 320 may span columns 92 to 226, leaving 92 and 93.
        EXPECT_NEAR(box.top, size.height - 1 - box.bottom, kSlack);
        // Cleared so that the next input starts with an empty output folder.
        fs::remove_all(out);
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so "QuickTime MOV"
// becomes "QuickTimeMOV". Two presets that differ only in dropped characters would clash, as the
// names must be unique.
std::string PresetTestName(const ::testing::TestParamInfo<FixedSize>& info) {
    std::string name;
    for (char c : info.param.preset) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryFixedSize, PictureShape, ::testing::ValuesIn(kFixedSizes),
                         PresetTestName);

}  // namespace
