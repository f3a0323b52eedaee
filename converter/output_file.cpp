#include "converter/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace converter {
namespace {

constexpr std::string_view kUniquePart = ".XXXXXX";
constexpr mode_t kNewFileMode = 0666;

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// ".<stem>.XXXXXX<ext>" in the destination's folder, the stem shortened so
// that the name stays within the file system's limit.
std::string TemporaryTemplate(const std::string& destination, std::size_t& extensionLength) {
    const std::size_t slash = destination.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = destination.substr(0, nameStart);
    const std::string name = destination.substr(nameStart);
    const std::size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    std::string stem = name.substr(0, name.size() - extension.size());

    const std::size_t fixedLength = 1 + kUniquePart.size() + extension.size();
    if (fixedLength < NAME_MAX && stem.size() > NAME_MAX - fixedLength) {
        std::size_t cut = NAME_MAX - fixedLength;
        while (cut > 0 && IsUtf8Continuation(stem[cut])) {
            --cut;
        }
        stem.resize(cut);
    }
    extensionLength = extension.size();
    return folder + "." + stem + std::string(kUniquePart) + extension;
}

posix::Failure Describe(const std::string& what, const std::string& path) {
    return posix::Failure{what + " " + path + ": " + std::strerror(errno)};
}

mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

posix::Result<TemporaryOutput> TemporaryOutput::Create(const std::string& destination) {
    std::size_t extensionLength = 0;
    const std::string pattern = TemporaryTemplate(destination, extensionLength);
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    const int fd = mkostemps(path.data(), static_cast<int>(extensionLength), O_CLOEXEC);
    if (fd < 0) {
        return Describe("cannot create a temporary file like", pattern);
    }
    // mkostemps makes the file private; the result should get the usual mode.
    fchmod(fd, kNewFileMode & ~CurrentUmask());
    close(fd);
    return TemporaryOutput(path.data(), destination);
}

TemporaryOutput::TemporaryOutput(std::string path, std::string destination)
    : path_(std::move(path)), destination_(std::move(destination)) {}

TemporaryOutput::TemporaryOutput(TemporaryOutput&& other) noexcept
    : path_(std::exchange(other.path_, {})), destination_(std::move(other.destination_)) {}

TemporaryOutput::~TemporaryOutput() {
    Remove();
}

posix::Status TemporaryOutput::Commit() {
    if (rename(path_.c_str(), destination_.c_str()) != 0) {
        posix::Failure failure = Describe("cannot move the result onto", destination_);
        Remove();
        return failure;
    }
    path_.clear();
    return posix::Done{};
}

void TemporaryOutput::Remove() {
    if (!path_.empty()) {
        unlink(path_.c_str());
        path_.clear();
    }
}

}  // namespace converter
