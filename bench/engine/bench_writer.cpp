// A converter stand-in that writes 50 MB to its standard output as fast as it
// can and ends; its arguments are ignored.
#include <unistd.h>

#include <cstring>

int main() {
    constexpr long long kTotal = 50LL * 1024 * 1024;
    static char block[64 * 1024];
    std::memset(block, 'x', sizeof block);
    for (long long left = kTotal; left > 0;) {
        const ssize_t written = ::write(1, block, left < long(sizeof block) ? left : sizeof block);
        if (written <= 0) {
            return 1;
        }
        left -= written;
    }
    return 0;
}
