#include "converter/invocation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/posix/file_identity.h"

namespace converter {
namespace {

constexpr std::string_view kInputOption = "-i";
constexpr std::string_view kOverwriteOption = "-y";
constexpr std::string_view kKeepBothOption = "-keep_both";
// Options of the dialect that stand alone; every other option takes the next
// word as its value, whatever it looks like ("-g -1").
constexpr std::string_view kFlags[] = {"-y",  "-sameq",    "-deinterlace", "-vn",    "-an", "-sn",
                                       "-dn", "-shortest", "-nostdin",     "-intra", "-re"};
// Only a local file may be read or written, whatever its name says.
constexpr std::string_view kFileProtocol = "file:";

bool IsOption(const std::string& word) {
    return word.size() > 1 && word.front() == '-';
}

bool IsFlag(const std::string& word) {
    return std::find(std::begin(kFlags), std::end(kFlags), word) != std::end(kFlags);
}

std::optional<std::string> StrayWordIn(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == kInputOption) {
            return std::string("\"-i\" is given twice; exactly one input is converted");
        }
        if (!IsOption(word)) {
            return "the word \"" + word +
                   "\" is neither an option nor an option's value; exactly one input and "
                   "one destination are converted";
        }
        if (IsFlag(word)) {
            continue;
        }
        if (i + 1 == words.size()) {
            return "the option \"" + word + "\" has no value";
        }
        ++i;
    }
    return std::nullopt;
}

// "http://...", "concat:a|b": a protocol name before the first colon, and no
// slash before it.
bool LooksLikeUrl(const std::string& name) {
    const std::size_t colon = name.find(':');
    return colon != std::string::npos && colon > 0 && name.find('/') > colon;
}

}  // namespace

posix::Result<Invocation> ParseInvocation(const std::vector<std::string>& arguments) {
    const auto input = std::find(arguments.begin(), arguments.end(), kInputOption);
    // "-i", its value and the destination after it.
    if (input == arguments.end() || arguments.end() - input < 3) {
        return posix::Failure{"usage: avformat.dll -i SOURCE [OPTIONS] DESTINATION"};
    }
    Invocation invocation;
    invocation.inputOptions.assign(arguments.begin(), input);
    invocation.source = *(input + 1);
    invocation.destination = arguments.back();
    for (auto option = input + 2; option != arguments.end() - 1; ++option) {
        if (*option == kOverwriteOption) {
            invocation.overwrite = true;
        } else if (*option == kKeepBothOption) {
            invocation.keepBoth = true;
        } else {
            invocation.outputOptions.push_back(*option);
        }
    }
    return invocation;
}

posix::Status NoStrayWord(const Invocation& invocation) {
    if (invocation.overwrite && invocation.keepBoth) {
        return posix::Failure{"\"-y\" and \"-keep_both\" ask for opposite things; give one"};
    }
    for (const std::vector<std::string>* words :
         {&invocation.inputOptions, &invocation.outputOptions}) {
        if (std::optional<std::string> problem = StrayWordIn(*words)) {
            return posix::Failure{std::move(*problem)};
        }
    }
    return posix::Done{};
}

std::vector<std::string> FfmpegArguments(const std::string& ffmpeg, const Invocation& invocation,
                                         const std::string& source, const ModernOptions& options,
                                         const std::string& output) {
    std::vector<std::string> arguments = FfmpegLeadingArguments(ffmpeg);
    arguments.insert(arguments.end(), invocation.inputOptions.begin(),
                     invocation.inputOptions.end());
    // A demuxer (HLS, concat lists) must not open anything but local files either.
    arguments.insert(arguments.end(), {"-protocol_whitelist", "file"});
    arguments.emplace_back(kInputOption);
    arguments.push_back(std::string(kFileProtocol) + source);
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    arguments.push_back(std::string(kFileProtocol) + output);
    return arguments;
}

std::vector<std::string> FfmpegLeadingArguments(const std::string& ffmpeg) {
    // The temporary output already exists, so FFmpeg is always told to replace it.
    return {
        ffmpeg,       "-nostdin", "-y",        "-loglevel",
        "level+info", "-nostats", "-progress", "pipe:" + std::to_string(kFfmpegProgressDescriptor)};
}

std::string AbsolutePath(const std::string& path) {
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    return failure ? path : absolute.string();
}

posix::Result<std::string> LocalInput(const std::string& source) {
    struct stat status {};
    if (stat(source.c_str(), &status) == 0) {
        // Known before FFmpeg opens it: a named pipe would hold the run for ever.
        if (!posix::IsConvertibleKind(status.st_mode)) {
            return posix::Failure{"the input " + source + " is not a regular file"};
        }
        return AbsolutePath(source);
    }
    if (LooksLikeUrl(source)) {
        return posix::Failure{"the input " + source +
                              " is not a local file; only local files are converted"};
    }
    return posix::Failure{"the input " + source + " cannot be read: " + std::strerror(errno)};
}

}  // namespace converter
