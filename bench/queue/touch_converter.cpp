// A stand-in converter that does no work: it creates its destination (the
// last argument) empty and exits, so that what is measured is what starting,
// watching and ending a run costs.
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const int file = ::open(argv[argc - 1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return file >= 0 && ::close(file) == 0 ? 0 : 1;
}
