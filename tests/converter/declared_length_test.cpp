// The length a WAV header declares, read beside what the file holds.
#include "converter/declared_length.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process_support.h"

namespace {

using test_support::TemporaryDirectory;
using test_support::WriteFile;

// The byte rate turns data sizes into seconds: 8000 samples of 2 bytes each give 16000 bytes per
// second.
constexpr std::uint32_t kByteRate = 16000;  // 8 kHz mono 16-bit
// One second of sound in bytes, so `3 * kSecond` in a data size reads as three seconds.
constexpr std::uint32_t kSecond = kByteRate;
constexpr std::uint32_t kStreamed = 0xFFFFFFFF;

// Writes the low `bytes` bytes of `value`, lowest first, as RIFF stores its numbers. Number(8000,
// 4) gives 40 1F 00 00; higher bytes are dropped.
std::string Number(std::uint64_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        text.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return text;
}

struct Chunk {
    std::string id;
    std::string body;
    // The size the header gives; the body's own when not set.
    std::optional<std::uint32_t> declared;
};

// A 16-byte PCM format body: tag, channels, sample rate, byte rate, block size, bits per sample.
// The byte rate sits at offsets 8 to 11, so the 10 bytes kept by FormatTooShort end in the middle
// of it.
std::string Format(std::uint32_t byteRate = kByteRate) {
    return Number(1, 2) + Number(1, 2) + Number(8000, 4) + Number(byteRate, 4) + Number(2, 2) +
           Number(16, 2);
}

Chunk Fmt(std::uint32_t byteRate = kByteRate) {
    return {"fmt ", Format(byteRate), {}};
}

// `held` bytes of silence under a header that says `declared`.
Chunk Data(std::uint32_t held, std::optional<std::uint32_t> declared = {}) {
    return {"data", std::string(held, '\0'), declared};
}

// The 64-bit sizes of an RF64 file: whole file (left at 0), data, sample count at 2 bytes a
// sample, then an empty table.
Chunk Ds64(std::uint64_t dataSize) {
    return {
        "ds64", Number(0, 8) + Number(dataSize, 8) + Number(dataSize / 2, 8) + Number(0, 4), {}};
}

// The outer size is counted from the bytes really built, so a cut shows only in the size its chunk
// declares.
std::string File(const char* form, const std::vector<Chunk>& chunks) {
    std::string body = "WAVE";
    for (const Chunk& chunk : chunks) {
        // A declared 0 is still a set value and is written as 0, which StreamedSizeZero relies on.
        body += chunk.id + Number(chunk.declared.value_or(std::uint32_t(chunk.body.size())), 4) +
                chunk.body;
        // Chunks start on even offsets. The pad byte is not part of the chunk's size: "INFOx"
        // declares 5 and takes up 6.
        if (chunk.body.size() % 2 == 1) {
            body.push_back('\0');
        }
    }
    return std::string(form) + Number(body.size(), 4) + body;
}

struct WavCase {
    const char* name;
    std::string content;
    // In seconds; not set when no length may be given.
    std::optional<double> cutShortLength;
};

// GoogleTest finds this by argument lookup and shows the case's name in place of its raw bytes.
void PrintTo(const WavCase& c, std::ostream* out) {
    *out << c.name;
}

// The expected length is the declared data size over the byte rate: Cut holds 16000 bytes but
// declares 48000, so 48000 / 16000 = 3.0. Rf64Cut takes its 64000 from the ds64 chunk, giving 4.0,
// while the same chunk in a plain RIFF file must not count.
std::vector<WavCase> WavCases() {
    const Chunk list{"LIST", "INFOx", {}};  // an odd size, padded
    return {
        {"Complete", File("RIFF", {Fmt(), Data(kSecond)}), std::nullopt},
        {"Cut", File("RIFF", {Fmt(), Data(kSecond, 3 * kSecond)}), 3.0},
        {"CutByOneByte", File("RIFF", {Fmt(), Data(kSecond, kSecond + 1)}), 1.0 + 1.0 / kSecond},
        {"StreamedSizeZero", File("RIFF", {Fmt(), Data(kSecond, 0)}), std::nullopt},
        {"StreamedSizeAllOnes", File("RIFF", {Fmt(), Data(kSecond, kStreamed)}), std::nullopt},
        {"CutAfterOtherChunks",
         File("RIFF", {list, Fmt(), {"fact", Number(8000, 4), {}}, Data(kSecond, 2 * kSecond)}),
         2.0},
        {"FormatAfterTheData", File("RIFF", {list, Data(kSecond), Fmt()}), std::nullopt},
        // Its format is lost with the end of the file.
        {"FormatAfterCutData", File("RIFF", {Data(kSecond, 2 * kSecond), Fmt()}), std::nullopt},
        {"Rf64Cut", File("RF64", {Ds64(4 * kSecond), Fmt(), Data(kSecond, kStreamed)}), 4.0},
        {"Rf64Complete", File("RF64", {Ds64(kSecond), Fmt(), Data(kSecond, kStreamed)}),
         std::nullopt},
        {"Rf64Streamed", File("RF64", {Ds64(0), Fmt(), Data(kSecond, kStreamed)}), std::nullopt},
        {"Rf64WithoutItsSizes", File("RF64", {Fmt(), Data(kSecond, kStreamed)}), std::nullopt},
        {"Ds64InAPlainRiff", File("RIFF", {Ds64(4 * kSecond), Fmt(), Data(kSecond, kStreamed)}),
         std::nullopt},
        {"ChunkSizePastTheEnd", File("RIFF", {Fmt(), {"LIST", "INFO", 0x7FFFFFF0}, Data(kSecond)}),
         std::nullopt},
        {"FormatTooShort", File("RIFF", {{"fmt ", Format().substr(0, 10), {}}, Data(0, kSecond)}),
         std::nullopt},
        {"NoByteRate", File("RIFF", {Fmt(0), Data(kSecond, 2 * kSecond)}), std::nullopt},
        {"NoData", File("RIFF", {Fmt()}), std::nullopt},
        {"NotWave", "RIFF" + Number(4, 4) + "AVI ", std::nullopt},
        {"HeaderOnlyHalf", "RIFF" + Number(100, 4), std::nullopt},
        {"Garbage", "shopping list: milk, bread\n", std::nullopt},
        {"Empty", "", std::nullopt},
    };
}

class CutShortWav : public ::testing::TestWithParam<WavCase> {
  protected:
    TemporaryDirectory dir_;
};

TEST_P(CutShortWav, GivesTheDeclaredLengthOnlyWhenTheDataIsCut) {
    const auto path = dir_.Path() / "sound.wav";
    WriteFile(path, GetParam().content);
    const std::optional<double> length = converter::CutShortWavLength(path.string());
    // Stops here on a mismatch, so the expected value is read below only when it is set too.
    ASSERT_EQ(length.has_value(), GetParam().cutShortLength.has_value());
    if (length) {
        // 1 + 1/16000 has no exact binary form, so the last bits may depend on how it was worked
        // out.
        EXPECT_DOUBLE_EQ(*length, *GetParam().cutShortLength);
    }
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, CutShortWav, ::testing::ValuesIn(WavCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CutShortWavFile, NeverWaitsOnAFifoNorReadsAMissingFile) {
    TemporaryDirectory dir;
    const auto fifo = dir.Path() / "stuck.wav";
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // regression would show as a hang and not as a failed check.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(converter::CutShortWavLength(fifo.string()));
    EXPECT_FALSE(converter::CutShortWavLength((dir.Path() / "missing.wav").string()));
}

}  // namespace
