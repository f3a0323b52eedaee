// Saves a list of COUNT waiting items to the store at PATH and stops at a
// chosen step of the replace, for the tests that kill a save half way:
//   queue_store_save_helper PATH COUNT STEP
// At STEP ("written", "synced" or "renamed") it writes one byte to standard
// output and waits for the signal that kills it there.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "queue/queue_store.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    queue::StoredQueue list;
    for (long i = std::strtol(argv[2], nullptr, 10); i > 0; --i) {
        queue::StoredItem item;
        item.input = "/media/clip-" + QByteArray::number(i) + ".wav";
        item.preset = QStringLiteral("MP3 Sound (MP3)");
        item.state = queue::StoredState::Waiting;
        list.items.push_back(item);
    }
    const std::string stopAt = argv[3];
    const posix::Status saved =
        queue::QueueStore(argv[1]).Save(list, [&stopAt](posix::ReplaceStep step) {
            if (stopAt == posix::ReplaceStepName(step)) {
                if (write(STDOUT_FILENO, "!", 1) != 1) {
                    std::_Exit(3);
                }
                for (;;) {
                    pause();
                }
            }
        });
    return saved ? 0 : 1;
}
