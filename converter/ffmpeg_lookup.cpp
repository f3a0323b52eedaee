/*
 * Finds the FFmpeg program to run, reads the tables its listing options print, and words the
 * reasons when it is missing or cannot be run. ParseListing is the shared reader: ParseEncoderList
 * keeps just the names, while other callers also need the flags.
 */
#include "converter/ffmpeg_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

namespace converter {
namespace {

constexpr std::string_view kProgramName = "ffmpeg";
constexpr std::string_view kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";
constexpr std::string_view kPackageAdvice =
    "install the Debian packages \"ffmpeg\" and \"libavcodec-extra\"";
// "-encoders" prints a legend first and ends it with this line.
constexpr std::string_view kListStart = " ------";

// The file type is tested as well because access with X_OK also succeeds for a directory that may
// be entered.
bool IsExecutableFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> FindFfmpeg(std::string_view fixedPath, const char* searchPath) {
    // A fixed path is final: when it cannot be run, the search path is not tried.
    if (!fixedPath.empty()) {
        const std::string path(fixedPath);
        return IsExecutableFile(path) ? std::optional(path) : std::nullopt;
    }
    // The default serves only a null PATH; a PATH set to empty text is one empty entry and tries
    // "./ffmpeg".
    const std::string_view directories = searchPath ? searchPath : kDefaultSearchPath;
    std::size_t start = 0;
    for (;;) {
        // The last entry has no colon, so min turns npos into the text's end. "/a::/b" tries
        // "/a/ffmpeg", "./ffmpeg" and "/b/ffmpeg".
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        // An empty entry is the current directory.
        std::string directory(directories.substr(start, end - start));
        const std::string candidate =
            (directory.empty() ? "." : directory) + "/" + std::string(kProgramName);
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
        if (end == directories.size()) {
            return std::nullopt;
        }
        start = end + 1;
    }
}

std::vector<ListingRow> ParseListing(std::string_view listing) {
    std::vector<ListingRow> rows;
    std::istringstream lines{std::string(listing)};
    std::string line;
    bool inList = false;
    while (std::getline(lines, line)) {
        if (!inList) {
            // A prefix test, so a longer row of dashes starts the list too. Without such a line
            // the result is empty.
            inList = line.rfind(kListStart, 0) == 0;
            continue;
        }
        std::istringstream fields(line);
        ListingRow row;
        // Only the first two fields are kept; a line with fewer is dropped.
        if (fields >> row.flags >> row.name) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::vector<std::string> ParseEncoderList(std::string_view listing) {
    std::vector<std::string> encoders;
    for (ListingRow& row : ParseListing(listing)) {
        encoders.push_back(std::move(row.name));
    }
    return encoders;
}

std::string MissingFfmpegMessage() {
    return "FFmpeg was not found; " + std::string(kPackageAdvice);
}

// Done does not mean that FFmpeg can be run: an empty or missing path passes here, and FindFfmpeg
// finds nothing at a missing one.
posix::Status FixedFfmpegRunnable(const std::string& fixedPath) {
    struct stat status {};
    if (fixedPath.empty() || stat(fixedPath.c_str(), &status) != 0) {
        return posix::Done{};
    }
    // errno is read straight after the access that failed, before another call can change it.
    const char* const reason = !S_ISREG(status.st_mode)               ? "it is not a plain file"
                               : access(fixedPath.c_str(), X_OK) != 0 ? std::strerror(errno)
                                                                      : nullptr;
    if (reason == nullptr) {
        return posix::Done{};
    }
    return posix::Failure{"FFmpeg at " + fixedPath + " exists but cannot be run: " + reason};
}

}  // namespace converter
