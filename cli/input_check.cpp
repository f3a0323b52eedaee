#include "cli/input_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace cli {

std::optional<QString> UnreadableReason(const QString& path) {
    // Non-blocking: opening a named pipe must not wait for a writer.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    struct stat status {};
    const bool directory = ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
    ::close(descriptor);
    if (directory) {
        return QString::fromLocal8Bit(std::strerror(EISDIR));
    }
    return std::nullopt;
}

}  // namespace cli
