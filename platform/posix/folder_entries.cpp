/*
 * Builds random names from a given alphabet, and walks an open folder through a duplicated
 * descriptor, so that ending the walk leaves the caller's descriptor open.
 */
#include "platform/posix/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <vector>

namespace posix {

std::string RandomName(std::size_t length, std::string_view alphabet) {
    std::vector<unsigned char> noise(length);
    // A short count is treated like a failure: the fallback then overwrites the bytes that did
    // arrive.
    if (getrandom(noise.data(), length, 0) != static_cast<ssize_t>(length)) {
        const auto seed =
            static_cast<unsigned long>(getpid()) ^ static_cast<unsigned long>(clock());
        for (std::size_t i = 0; i < length; ++i) {
            noise[i] = static_cast<unsigned char>(seed >> (i * 5));
        }
    }
    std::string name;
    for (const unsigned char byte : noise) {
        // The remainder keeps the index inside alphabet, which must not be empty: of 36 symbols,
        // byte 200 picks index 20.
        name += alphabet[byte % alphabet.size()];
    }
    return name;
}

void ForEachEntryName(int folderFd, const std::function<void(const char* name)>& visit) {
    const int listFd = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* const list = listFd < 0 ? nullptr : fdopendir(listFd);
    if (list == nullptr) {
        // fdopendir takes over listFd only when it succeeds; otherwise it is still ours to close.
        if (listFd >= 0) {
            close(listFd);
        }
        return;
    }
    // closedir closes listFd too, even when visit throws.
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(list, closedir);
    // A duplicate shares its position with folderFd: start at the beginning.
    rewinddir(list);
    while (const dirent* entry = readdir(list)) {
        visit(entry->d_name);
    }
}

}  // namespace posix
