#include "cli/input_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/posix/file_identity.h"

namespace cli {

std::optional<QString> UnreadableReason(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        return QString::fromLocal8Bit(std::strerror(EISDIR));
    }
    if (!posix::IsConvertibleKind(status.st_mode)) {
        return QStringLiteral("Not a regular file");
    }
    // Asked, not opened: should it have become a named pipe since, opening it
    // would still cut its writer off.
    if (::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return std::nullopt;
}

}  // namespace cli
