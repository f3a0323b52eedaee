/*
 * Asks stat about both paths and answers false when either call fails, as for a dangling link,
 * since stat follows links.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <QFile>

namespace platform {

bool AreSameFileOnDisk(const QString& first, const QString& second) {
    struct stat a {};
    struct stat b {};
    return ::stat(QFile::encodeName(first).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace platform
