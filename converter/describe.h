#pragma once

#include <string>

#include "platform/posix/result.h"
#include "protocol/media_description.h"

namespace converter {

// What the local media file `path` is ("avformat.dll --describe FILE"): read
// with FFmpeg's demuxers inside the tool, as the result check reads, so it
// costs a few milliseconds and never starts FFmpeg. Fails with the reason for
// a file that is not a regular file or not media this FFmpeg reads.
posix::Result<protocol::MediaDescription> DescribeMedia(const std::string& path);

}  // namespace converter
