#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "converter/records/progress_records.h"

namespace engine {

// Splits what the engine drains from the converter's pipe into the tool's
// progress records and everything else (FFmpeg's log, the tool's messages),
// which goes on to the output tail unchanged, so that a record never becomes
// a run's last message. Reads may split a record anywhere; only a possible
// record is held back, never more than one record's length.
class ProgressParser {
  public:
    struct Parsed {
        std::vector<converter::ProgressRecord> records;
        // The bytes that belong to no record, in their order.
        std::string text;
    };

    Parsed Feed(const char* data, std::size_t size);
    // At the pipe's end: what was held back; a record missing only its line
    // feed still counts.
    Parsed Finish();

  private:
    // Takes what follows a prefix found at the front of rest; returns how
    // many bytes it used, or 0 when it must wait for more.
    std::size_t TakeRecord(std::string_view rest, Parsed& parsed) const;

    std::string held_;
};

}  // namespace engine
