#include "converter/invocation.h"

#include <algorithm>

namespace converter {
namespace {

constexpr std::string_view kInputOption = "-i";
constexpr std::string_view kOverwriteOption = "-y";

}  // namespace

std::optional<Invocation> ParseInvocation(const std::vector<std::string>& arguments) {
    const auto input = std::find(arguments.begin(), arguments.end(), kInputOption);
    // "-i", its value and the destination after it.
    if (input == arguments.end() || arguments.end() - input < 3) {
        return std::nullopt;
    }
    Invocation invocation;
    invocation.inputOptions.assign(arguments.begin(), input);
    invocation.source = *(input + 1);
    invocation.destination = arguments.back();
    for (auto option = input + 2; option != arguments.end() - 1; ++option) {
        if (*option == kOverwriteOption) {
            invocation.overwrite = true;
        } else {
            invocation.outputOptions.push_back(*option);
        }
    }
    return invocation;
}

std::vector<std::string> FfmpegArguments(const std::string& ffmpeg, const Invocation& invocation,
                                         const std::string& sourceUrl, const ModernOptions& options,
                                         const std::string& output) {
    // The temporary output already exists, so FFmpeg is always told to replace it.
    std::vector<std::string> arguments = {ffmpeg, "-nostdin", "-y"};
    arguments.insert(arguments.end(), invocation.inputOptions.begin(),
                     invocation.inputOptions.end());
    arguments.emplace_back(kInputOption);
    arguments.push_back(sourceUrl);
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    arguments.push_back(FfmpegFileName(output));
    return arguments;
}

std::string FfmpegFileName(const std::string& path) {
    // FFmpeg reads "name:" at the start as a protocol; a slash before the
    // first colon means there is none.
    const std::size_t colon = path.find(':');
    const bool looksLikeUrl = colon != std::string::npos && path.find('/') > colon;
    return looksLikeUrl ? "file:" + path : path;
}

}  // namespace converter
