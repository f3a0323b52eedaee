#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace posix {

// The processes that belong to one process group, read from /proc.
std::vector<pid_t> ProcessesInGroup(pid_t group);

// The names a process is known by: the file name of its executable and, when
// the kernel kept it whole, the name it was started under (which is the
// script's name for an interpreted program). Empty once the process is gone.
std::vector<std::string> ImageNames(pid_t pid);

// The image name ends with name, letter case ignored.
bool ImageNameMatches(std::string_view imageName, std::string_view name);

// Sends signal to every process of group that has an image name matching
// name; returns how many were signalled. A process id is checked to still
// belong to the group after it has been pinned, so a reused id is never hit.
int SignalByImageNameInGroup(pid_t group, std::string_view name, int signal);
// The polite stop: SIGTERM, so that a converter can close its output first.
int TerminateByImageNameInGroup(pid_t group, std::string_view name);

// Sends SIGKILL to every process of the group.
void KillGroup(pid_t group);

// SIGSTOP, then SIGCONT, to every process of the group: a converter and the
// FFmpeg it runs stop and go on together.
void StopGroup(pid_t group);
void ContinueGroup(pid_t group);

}  // namespace posix
