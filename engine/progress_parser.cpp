#include "engine/progress_parser.h"

#include <algorithm>
#include <string_view>

namespace engine {
namespace {

using converter::kMaxProgressRecordLine;
using converter::kProgressRecordPrefix;

// The longest end of text that could be the start of a record's prefix.
std::size_t PartialPrefixAtEnd(std::string_view text) {
    for (std::size_t length = std::min(text.size(), kProgressRecordPrefix.size() - 1); length > 0;
         --length) {
        if (text.ends_with(kProgressRecordPrefix.substr(0, length))) {
            return length;
        }
    }
    return 0;
}

}  // namespace

ProgressParser::Parsed ProgressParser::Feed(const char* data, std::size_t size) {
    held_.append(data, size);
    Parsed parsed;
    std::string_view rest = held_;
    while (!rest.empty()) {
        const std::size_t start = rest.find(kProgressRecordPrefix);
        if (start == std::string_view::npos) {
            const std::size_t passed = rest.size() - PartialPrefixAtEnd(rest);
            parsed.text.append(rest.substr(0, passed));
            rest.remove_prefix(passed);
            break;
        }
        parsed.text.append(rest.substr(0, start));
        rest.remove_prefix(start);
        const std::size_t used = TakeRecord(rest, parsed);
        if (used == 0) {
            break;
        }
        rest.remove_prefix(used);
    }
    held_.erase(0, held_.size() - rest.size());
    return parsed;
}

std::size_t ProgressParser::TakeRecord(std::string_view rest, Parsed& parsed) const {
    const std::size_t lineEnd = rest.find('\n');
    const std::string_view line = rest.substr(0, lineEnd);
    // A record cut short by another one is not a record.
    const std::size_t nextRecord = line.find(kProgressRecordPrefix, 1);
    if (nextRecord != std::string_view::npos) {
        parsed.text.append(rest.substr(0, nextRecord));
        return nextRecord;
    }
    if (lineEnd == std::string_view::npos) {
        if (rest.size() < kMaxProgressRecordLine) {
            return 0;
        }
        // Too long for a record: its prefix is plain text, and so is what
        // follows, up to any real record.
        parsed.text.append(kProgressRecordPrefix);
        return kProgressRecordPrefix.size();
    }
    if (auto record = converter::ParseProgressRecord(line)) {
        parsed.records.push_back(*record);
    } else {
        parsed.text.append(rest.substr(0, lineEnd + 1));
    }
    return lineEnd + 1;
}

ProgressParser::Parsed ProgressParser::Finish() {
    Parsed parsed;
    if (auto record = converter::ParseProgressRecord(held_)) {
        parsed.records.push_back(*record);
    } else {
        parsed.text = held_;
    }
    held_.clear();
    return parsed;
}

}  // namespace engine
