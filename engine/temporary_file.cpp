#include "engine/temporary_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/file_identity.h"

namespace engine {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> ParseTemporaryAnnouncement(std::string_view line) {
    if (!line.starts_with(kTemporaryAnnouncementPrefix)) {
        return std::nullopt;
    }
    line.remove_prefix(kTemporaryAnnouncementPrefix.size());
    std::string path;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '%') {
            const int high = at + 2 < line.size() ? HexValue(line[at + 1]) : -1;
            const int low = high >= 0 ? HexValue(line[at + 2]) : -1;
            if (low < 0) {
                return std::nullopt;
            }
            path += char(high * 16 + low);
            at += 2;
        } else if (c < 0x21 || c > 0x7E) {
            return std::nullopt;
        } else {
            path += c;
        }
    }
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

bool RemoveLeftTemporary(const std::string& path, const std::string& destination) {
    struct stat info {};
    if (!NameOf(path).starts_with('.') || ::lstat(path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode) || !posix::IsSameFile(FolderOf(path), FolderOf(destination))) {
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

}  // namespace engine
