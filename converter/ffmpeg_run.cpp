#include "converter/ffmpeg_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>

#include "converter/ffmpeg_log_facts.h"
#include "converter/invocation.h"
#include "converter/result_check.h"
#include "platform/posix/descriptor.h"
#include "protocol/progress_records.h"

namespace converter {
namespace {

using Clock = std::chrono::steady_clock;
using protocol::FfmpegProgressBlock;
using protocol::FfmpegProgressReader;
using protocol::FormatProgressRecord;
using protocol::ProgressRecord;
using protocol::RecordFromBlock;

// FFmpeg blocked in open() on a FIFO no one writes never sees a request.
constexpr std::chrono::milliseconds kGraceBeforeKill{2000};
// A log line longer than this is passed on in pieces.
constexpr std::size_t kMaxLogLine = 64 * 1024;
constexpr std::size_t kReadPiece = 64 * 1024;

struct Pipe {
    posix::Descriptor readEnd;
    posix::Descriptor writeEnd;
};

posix::Result<Pipe> MakePipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return posix::Failure{std::strerror(errno)};
    }
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    return Pipe{posix::Descriptor(ends[0]), posix::Descriptor(ends[1])};
}

// Reads what `fd` holds without waiting; false once every writer is gone.
bool Drain(posix::Descriptor& fd, const std::function<void(std::string_view)>& sink) {
    char piece[kReadPiece];
    for (;;) {
        const ssize_t count = read(fd.Get(), piece, sizeof piece);
        if (count > 0) {
            sink(std::string_view(piece, std::size_t(count)));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno == EAGAIN) {
            return true;
        } else {
            fd.Reset();
            return false;
        }
    }
}

// FFmpeg's log, passed on whole lines at a time, so that lines stay whole
// where our own messages share standard error.
class LogRelay {
  public:
    void Feed(std::string_view chunk) {
        pending_.append(chunk);
        std::size_t start = 0;
        for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos;
             start = end + 1) {
            PassOn(std::string_view(pending_).substr(start, end + 1 - start));
        }
        pending_.erase(0, start);
        if (pending_.size() > kMaxLogLine) {
            Finish();
        }
    }
    void Finish() {
        if (!pending_.empty()) {
            PassOn(pending_);
            pending_.clear();
        }
    }
    const std::string& WriteError() const { return writeError_; }
    const FfmpegLogFacts& Facts() const { return facts_; }

  private:
    void PassOn(std::string_view line) {
        if (writeError_.empty() && IsWriteErrorLine(line)) {
            writeError_ = line;
        }
        facts_.Feed(line);
        WriteText(STDERR_FILENO, line);
    }

    std::string pending_;
    std::string writeError_;
    FfmpegLogFacts facts_;
};

class ProgressRelay {
  public:
    // Asked once, at the first record.
    explicit ProgressRelay(std::function<std::optional<double>()> inputSeconds)
        : inputSeconds_(std::move(inputSeconds)) {}

    void Feed(std::string_view chunk) {
        for (const FfmpegProgressBlock& block : reader_.Feed(chunk)) {
            Write(RecordFromBlock(block, InputSeconds()));
            if (block.end) {
                endSeconds_ = double(last_->processedUs) / 1e6;
            }
        }
    }
    // The program learns the end from a record even when FFmpeg wrote none.
    void Finish() {
        if (!ended_) {
            ProgressRecord last = last_ ? *last_ : RecordFromBlock({}, InputSeconds());
            last.end = true;
            Write(last);
        }
    }
    // How much FFmpeg said it had written at its end; empty without its end block.
    std::optional<double> EndSeconds() const { return endSeconds_; }

  private:
    std::optional<double> InputSeconds() {
        if (!inputKnown_) {
            inputKnown_ = true;
            knownInputSeconds_ = inputSeconds_();
        }
        return knownInputSeconds_;
    }

    void Write(const ProgressRecord& record) {
        last_ = record;
        ended_ = record.end;
        WriteText(STDOUT_FILENO, FormatProgressRecord(record));
    }

    std::function<std::optional<double>()> inputSeconds_;
    bool inputKnown_ = false;
    std::optional<double> knownInputSeconds_;
    FfmpegProgressReader reader_;
    std::optional<ProgressRecord> last_;
    std::optional<double> endSeconds_;
    bool ended_ = false;
};

// FFmpeg's own handler takes SIGINT and SIGTERM; SIGQUIT would dump a core.
int RequestForFfmpeg(int request) {
    return request == SIGINT ? SIGINT : SIGTERM;
}

int PollTimeout(std::optional<Clock::time_point> killAt) {
    if (!killAt) {
        return -1;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*killAt - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) + 1 : 0;
}

}  // namespace

void WriteText(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        text.remove_prefix(std::size_t(count));
    }
}

posix::Result<FfmpegEnd> RunFfmpeg(const std::vector<std::string>& argv,
                                   const std::function<std::optional<double>()>& inputSeconds,
                                   TerminationWatch& watch) {
    posix::Result<Pipe> log = MakePipe();
    posix::Result<Pipe> progress = MakePipe();
    if (!log || !progress) {
        return posix::Failure{"cannot start " + argv.front() + ": " + log.Error() +
                              progress.Error()};
    }
    // FFmpeg stays in the tool's process group, so a terminal's Ctrl-C
    // reaches it directly, and it is killed should the tool be killed outright.
    posix::ChildOptions options;
    options.output = posix::ChildOutput::Inherited;
    options.group = posix::ChildGroup::Inherited;
    options.endsWithUs = true;
    // Our standard output carries only our records: what FFmpeg writes on its
    // own goes with its log.
    options.passed = {{log->writeEnd.Get(), STDOUT_FILENO},
                      {log->writeEnd.Get(), STDERR_FILENO},
                      {progress->writeEnd.Get(), kFfmpegProgressDescriptor}};
    posix::ChildProcess child;
    if (const posix::Status started = child.Start(argv, options); !started) {
        return posix::Failure{"cannot start " + argv.front() + ": " + started.Error()};
    }
    log->writeEnd.Reset();
    progress->writeEnd.Reset();

    LogRelay logRelay;
    // FFmpeg describes its input before it writes its first progress block,
    // and its log is read first.
    ProgressRelay progressRelay([&]() -> std::optional<double> {
        if (const std::optional<MediaFacts> input = logRelay.Facts().Input()) {
            return input->seconds;
        }
        return inputSeconds();
    });
    const auto feedLog = [&](std::string_view chunk) { logRelay.Feed(chunk); };
    const auto feedProgress = [&](std::string_view chunk) { progressRelay.Feed(chunk); };
    FfmpegEnd end;
    std::optional<Clock::time_point> killAt;
    for (;;) {
        if (watch.Requested() && end.request == 0) {
            end.request = watch.Request();
            child.Signal(RequestForFfmpeg(end.request));
            killAt = Clock::now() + kGraceBeforeKill;
        }
        if (killAt && Clock::now() >= *killAt) {
            child.Signal(SIGKILL);
            killAt.reset();
        }
        if (const std::optional<posix::ChildStatus> status = child.ReapIfEnded()) {
            end.status = *status;
            break;
        }
        pollfd watched[] = {{watch.Descriptor(), POLLIN, 0},
                            {log->readEnd.Get(), POLLIN, 0},
                            {progress->readEnd.Get(), POLLIN, 0}};
        poll(watched, std::size(watched), PollTimeout(killAt));
        if (log->readEnd.IsOpen()) {
            Drain(log->readEnd, feedLog);
        }
        if (progress->readEnd.IsOpen()) {
            Drain(progress->readEnd, feedProgress);
        }
    }
    // What FFmpeg wrote just before its end is still in the pipes.
    if (log->readEnd.IsOpen()) {
        Drain(log->readEnd, feedLog);
    }
    if (progress->readEnd.IsOpen()) {
        Drain(progress->readEnd, feedProgress);
    }
    logRelay.Finish();
    // After a failure FFmpeg's own last words are what the program shows.
    if (end.request == 0 && end.status.ShellCode() == 0) {
        progressRelay.Finish();
    }
    end.writeError = logRelay.WriteError();
    end.input = logRelay.Facts().Input();
    if (const std::optional<double> written = progressRelay.EndSeconds()) {
        end.output = logRelay.Facts().Output(*written);
    }
    return end;
}

}  // namespace converter
