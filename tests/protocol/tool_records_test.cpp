// The tool's records: what it writes is read back as written, and nothing
// else, however a file name or FFmpeg's text is made, becomes a record.
#include "protocol/tool_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using protocol::Encodability;
using protocol::EncodableAnswer;
using protocol::ProgressRecord;
using protocol::RecordReader;
using protocol::ToolRecords;

// A complete record with its line feed, so it can be joined to other lines as it stands.
const std::string kProgress = protocol::FormatProgressRecord({5000000, 20000000, 1.5, false});

// Feeds the output in pieces of the given size and merges what each call returns: lists and text
// are appended, while a later temporary or destination replaces an earlier one. The piece must not
// be 0, or the loop would never advance.
ToolRecords ReadAll(const std::string& output, std::size_t piece) {
    RecordReader reader;
    ToolRecords all;
    const auto add = [&all](ToolRecords records) {
        if (records.temporary) {
            all.temporary = records.temporary;
        }
        all.progress.insert(all.progress.end(), records.progress.begin(), records.progress.end());
        all.messages.insert(all.messages.end(), records.messages.begin(), records.messages.end());
        all.leftovers.insert(all.leftovers.end(), records.leftovers.begin(),
                             records.leftovers.end());
        if (records.destination) {
            all.destination = records.destination;
        }
        all.otherText += records.otherText;
    };
    for (std::size_t at = 0; at < output.size(); at += piece) {
        add(reader.Feed(std::string_view(output).substr(at, piece)));
    }
    // A last line without a line feed is complete only once the reader is told that nothing more
    // comes.
    add(reader.Finish());
    return all;
}

TEST(ToolRecords, AConversionsRecordsAreReadBackWhereverTheReadsSplitThem) {
    // The path and the texts below hold line breaks followed by what looks like a record. Written
    // unescaped, /out/my clips/.a would end its line and the rest would announce a file of its
    // own. The lone percent sign checks that the escape character is itself escaped.
    const std::string path = "/out/my clips/.a\r\nquorvane-temporary /x%.quorvane-Ab.mp3";
    const std::string message = "the input a\rquorvane-progress 1 x cannot be read";
    const std::string destination = "/out/my clips/a (2).mp3\nquorvane-destination /etc/x";
    // The temporary record has to come first, because an announcement is obeyed only before any
    // other output.
    const std::string output = protocol::TemporaryRecord(path) + kProgress +
                               protocol::MessageRecord(message) + protocol::LeftoverRecord(path) +
                               protocol::DestinationRecord(destination);
    // Single bytes split every record everywhere, 7 puts the cuts at shifting places, and the full
    // size gives everything in one call.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, output.size()}) {
        const ToolRecords records = ReadAll(output, piece);
        EXPECT_EQ(records.temporary, path) << piece;
        EXPECT_EQ(records.progress, (std::vector<ProgressRecord>{{5000000, 20000000, 1.5, false}}));
        EXPECT_EQ(records.messages, std::vector<std::string>{message});
        EXPECT_EQ(records.leftovers, std::vector<std::string>{path});
        EXPECT_EQ(records.destination, destination);
        EXPECT_EQ(records.otherText, "");
    }
}

struct ReadCase {
    const char* name;
    std::string output;
    std::optional<std::string> temporary;
    std::size_t progress;
    std::string otherText;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordReaderTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RecordReaderTest, TakesOnlyWhatIsARecordWhereItMayStand) {
    // One more than the length hands over the whole output in a single Feed, and is never 0, even
    // for an empty output.
    const ToolRecords records = ReadAll(GetParam().output, GetParam().output.size() + 1);
    EXPECT_EQ(records.temporary, GetParam().temporary);
    EXPECT_EQ(records.progress.size(), GetParam().progress);
    EXPECT_EQ(records.otherText, GetParam().otherText);
}

// In RecordCutShort the first 30 characters end in out_us=500 and the next record follows on the
// same line, so neither counts and the line is kept as other text. A line that starts as an
// announcement but is malformed or comes too late is dropped instead, and does not show up in
// otherText.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordReaderTest,
    ::testing::Values(
        ReadCase{"AnnouncementFirst", "quorvane-temporary /o/.a\n" + kProgress, "/o/.a", 1, ""},
        // Once anything came, FFmpeg has started: a later one is not obeyed.
        ReadCase{"AnnouncementAfterProgress", kProgress + "quorvane-temporary /o/.a\n",
                 std::nullopt, 1, ""},
        ReadCase{"SecondAnnouncement", "quorvane-temporary /o/.a\nquorvane-temporary /o/.b\n",
                 "/o/.a", 0, ""},
        ReadCase{"AnnouncementAfterALine", "hello\nquorvane-temporary /o/.a\n", std::nullopt, 0,
                 "hello\n"},
        // A carriage return never ends a record, so it cannot start one.
        ReadCase{"CarriageReturnInALine", "x\rquorvane-temporary /o/.a\r\n", std::nullopt, 0,
                 "x\rquorvane-temporary /o/.a\r\n"},
        ReadCase{"RecordCutShort", kProgress.substr(0, 30) + kProgress, std::nullopt, 0,
                 kProgress.substr(0, 30) + kProgress},
        ReadCase{"RawBlankInAPath", "quorvane-temporary /o/.a b\n", std::nullopt, 0, ""},
        ReadCase{"BrokenEscape", "quorvane-temporary /o/.a%2\n", std::nullopt, 0, ""},
        ReadCase{
            "OverlongLineIsDropped",
            "quorvane-temporary /" + std::string(protocol::kMaxRecordLine, 'a') + "\n" + kProgress,
            std::nullopt, 1, ""},
        ReadCase{"LastLineWithoutItsEnd", kProgress.substr(0, kProgress.size() - 1), std::nullopt,
                 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToolRecords, WordsKeepEveryByte) {
    std::string every;
    // Starts at 1, so the zero byte is not covered.
    for (int byte = 1; byte < 256; ++byte) {
        every += char(byte);
    }
    const std::string word = protocol::EscapedWord(every);
    // Blanks and line ends separate words and records, so none may be left in an escaped word.
    EXPECT_EQ(word.find_first_of(" \r\n\t"), std::string::npos);
    EXPECT_EQ(protocol::UnescapedWord(word), every);
    // Hex digits are read in either case.
    EXPECT_EQ(protocol::UnescapedWord("%c3%BC"), "\xc3\xbc");
    // An empty word, a raw blank, an escape cut short, one without hex digits and bytes above 127
    // left unescaped are all refused.
    for (const char* broken : {"", "a b", "a%2", "a%zz", "caf\xc3\xa9"}) {
        EXPECT_EQ(protocol::UnescapedWord(broken), std::nullopt) << broken;
    }
}

TEST(ToolRecords, EncodableAnswersAreReadBack) {
    for (const Encodability verdict : {Encodability::Encodes, Encodability::NeedsExtraPackage,
                                       Encodability::NoEncoder, Encodability::Unknown}) {
        // The blank in the name has to be escaped, or the record would have one word too many and
        // be refused like the last line below.
        const EncodableAnswer answer{"amr nb", verdict, "libopencore_amrnb"};
        std::string line = protocol::EncodableRecord(answer);
        ASSERT_TRUE(line.ends_with('\n'));
        line.pop_back();
        EXPECT_EQ(protocol::ParseEncodableRecord(line), answer) << line;
    }
    EXPECT_EQ(protocol::EncodableRecord({"xvid", Encodability::NoEncoder, "libxvid"}),
              "quorvane-encodable xvid no libxvid\n");
    // An unknown verdict, a missing encoder and an extra word.
    for (const char* line : {"quorvane-encodable xvid maybe libxvid", "quorvane-encodable xvid no",
                             "quorvane-encodable xvid no libxvid extra"}) {
        EXPECT_EQ(protocol::ParseEncodableRecord(line), std::nullopt) << line;
    }
}

}  // namespace
