/*
 * Starts the FFmpeg processes of one step, follows them in a single-threaded poll loop until all
 * have ended, and turns their output into log lines and progress records. Each process has two
 * pipes: its log goes through a LogRelay to standard error, its progress blocks through the shared
 * ProgressRelay to standard output. ProgressRelay outlives a step: BeginStep must come before
 * Feed, since it sizes the per-call state and carries the previous step's time over. The loop
 * reaps, drains and then waits, so reading never blocks and a stop request or a kill deadline is
 * noticed between waits.
 */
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
    // Close-on-exec keeps these ends out of the other FFmpegs of the step. A write end inherited
    // by a sibling would hold back end of file until that sibling had ended too.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return posix::Failure{std::strerror(errno)};
    }
    // Only our end is non-blocking, which Drain needs to stop at EAGAIN. The write end still
    // blocks, so FFmpeg waits when the pipe is full instead of losing output.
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
            // End of file or a real read error. Closing here makes later rounds skip this pipe,
            // both in DrainCall and in the poll set.
            fd.Reset();
            return false;
        }
    }
}

// FFmpeg's log, passed on whole lines at a time, so that lines stay whole
// where our own messages share standard error.
class LogRelay {
  public:
    // Splits at newlines and keeps the rest for the next chunk: "ab\ncd" passes on "ab\n" and
    // leaves "cd" pending. A rest of more than 64 KiB is passed on as it is, so that output
    // without newlines cannot grow the buffer without limit.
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
    // Keeps the first write error only, since later ones are often its consequences; the kept text
    // includes the line's newline when it had one.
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

// FFmpeg's own handler takes SIGINT and SIGTERM; SIGQUIT would dump a core.
int RequestForFfmpeg(int request) {
    return request == SIGINT ? SIGINT : SIGTERM;
}

// Without a deadline poll may wait for ever (-1). Otherwise the time is cut to whole milliseconds
// and one is added, so that poll does not wake just before the deadline: 1999.6 ms gives 2000.
// Less than one millisecond, or a deadline already past, gives 0.
int PollTimeout(std::optional<Clock::time_point> killAt) {
    if (!killAt) {
        return -1;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*killAt - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) + 1 : 0;
}

}  // namespace

// Loops because write may take only part of the text. An error other than EINTR drops the rest,
// and the caller is not told.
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

ProgressRelay::ProgressRelay(std::function<std::optional<double>()> inputSeconds)
    : inputSeconds_(std::move(inputSeconds)) {}

void ProgressRelay::CountDone(double seconds) {
    earlierUs_ += std::int64_t(std::max(seconds, 0.0) * 1e6);
}

// Adds the last known times of the previous step to earlierUs_ before its blocks are cleared:
// calls that stood at 10 s and 20 s add 30 s. Calls whose progress was not fed in add nothing.
void ProgressRelay::BeginStep(std::size_t calls) {
    for (const FfmpegProgressBlock& block : latest_) {
        earlierUs_ += std::max<std::int64_t>(block.outTimeUs.value_or(0), 0);
    }
    readers_.assign(calls, FfmpegProgressReader());
    latest_.assign(calls, FfmpegProgressBlock());
}

// The first answer stays, even an empty one, and TotalSeconds then never asks inputSeconds_.
// DrainCall can therefore repeat this call on every round.
void ProgressRelay::TellInputSeconds(std::optional<double> seconds) {
    if (!totalKnown_) {
        totalKnown_ = true;
        totalSeconds_ = seconds;
    }
}

// Valid until the next BeginStep, which clears the blocks. Negative or absent times count as 0.
std::optional<double> ProgressRelay::EndSeconds(std::size_t call) const {
    if (call >= latest_.size() || !latest_[call].end) {
        return std::nullopt;
    }
    return double(std::max<std::int64_t>(latest_[call].outTimeUs.value_or(0), 0)) / 1e6;
}

std::optional<double> ProgressRelay::TotalSeconds() {
    if (!totalKnown_) {
        totalKnown_ = true;
        totalSeconds_ = inputSeconds_();
    }
    return totalSeconds_;
}

// One chunk may complete no block or several, and each completed block gives one record. With 30 s
// from earlier steps and two calls at 5 s and 7 s, the record says 42 s. A call that has ended
// keeps its last block, so its share does not drop out of the sum.
void ProgressRelay::Feed(std::size_t call, std::string_view chunk) {
    for (const FfmpegProgressBlock& block : readers_[call].Feed(chunk)) {
        latest_[call] = block;
        // Calls that run at once: their media times and speeds add up.
        FfmpegProgressBlock sum;
        sum.outTimeUs = earlierUs_;
        // When several calls run at once, the end of one is not the end of the step, so the mark
        // is left out and Finish can add it later.
        sum.end = block.end && latest_.size() == 1;
        for (const FfmpegProgressBlock& each : latest_) {
            *sum.outTimeUs += std::max<std::int64_t>(each.outTimeUs.value_or(0), 0);
            // The sum stays without a speed until some call has reported one.
            if (each.speed) {
                sum.speed = sum.speed.value_or(0) + *each.speed;
            }
        }
        Write(RecordFromBlock(sum, TotalSeconds()));
    }
}

// Repeats the last record with the end mark, or makes one from an empty block when none was
// written. Does nothing if the latest record already carried the mark.
void ProgressRelay::Finish() {
    if (!ended_) {
        ProgressRecord last = wrote_ ? last_ : RecordFromBlock({}, TotalSeconds());
        last.end = true;
        Write(last);
    }
}

void ProgressRelay::Write(ProgressRecord record) {
    wrote_ = true;
    last_ = record;
    ended_ = record.end;
    WriteText(STDOUT_FILENO, FormatProgressRecord(record));
}

namespace {

// One started FFmpeg of a step and what it has said so far.
struct RunningCall {
    posix::ChildProcess child;
    posix::Descriptor log;
    posix::Descriptor progress;
    LogRelay logRelay;
    // Set once the child has been reaped; from then on the call is no longer signalled, polled or
    // drained.
    std::optional<posix::ChildStatus> status;
};

posix::Status StartCall(const FfmpegCall& call, RunningCall& running) {
    posix::Result<Pipe> log = MakePipe();
    posix::Result<Pipe> progress = MakePipe();
    if (!log || !progress) {
        return posix::Failure{"cannot start " + call.argv.front() + ": " + log.Error() +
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
    if (const posix::Status started = running.child.Start(call.argv, options); !started) {
        return posix::Failure{"cannot start " + call.argv.front() + ": " + started.Error()};
    }
    // Only the read ends are kept for the loop. A write end held open on our side would keep read
    // from ever reporting end of file.
    running.log = std::move(log->readEnd);
    running.progress = std::move(progress->readEnd);
    return posix::Done{};
}

// The log first: FFmpeg describes its input before its first progress block.
void DrainCall(RunningCall& running, std::size_t index, const FfmpegCall& call,
               ProgressRelay& progress) {
    const bool showsProgress = call.showsProgress;
    if (running.log.IsOpen()) {
        Drain(running.log, [&](std::string_view chunk) { running.logRelay.Feed(chunk); });
    }
    if (call.describesRun) {
        if (const std::optional<MediaFacts> input = running.logRelay.Facts().Input()) {
            progress.TellInputSeconds(input->seconds);
        }
    }
    if (running.progress.IsOpen()) {
        Drain(running.progress, [&](std::string_view chunk) {
            // The pipe is emptied even when the progress is not shown; otherwise it would fill up
            // and FFmpeg would block writing to it.
            if (showsProgress) {
                progress.Feed(index, chunk);
            }
        });
    }
}

}  // namespace

// `calls` must not be empty, because the result falls back on the first call's status. A failed
// start returns before BeginStep, so `progress` stays as the previous step left it.
posix::Result<FfmpegEnd> RunFfmpegs(const std::vector<FfmpegCall>& calls, ProgressRelay& progress,
                                    TerminationWatch& watch) {
    std::vector<RunningCall> running(calls.size());
    FfmpegEnd end;
    std::optional<posix::ChildStatus> failure;
    std::optional<Clock::time_point> killAt;
    const auto stopAll = [&](int signal) {
        for (RunningCall& call : running) {
            // A reaped child's process number may already belong to another process, so it must
            // not be signalled.
            if (call.child.IsStarted() && !call.status) {
                call.child.Signal(signal);
            }
        }
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (posix::Status started = StartCall(calls[i], running[i]); !started) {
            // Those already started go as after a request, and are collected.
            stopAll(SIGKILL);
            for (RunningCall& call : running) {
                if (call.child.IsStarted()) {
                    call.child.Reap();
                }
            }
            return posix::Failure{started.Error()};
        }
    }
    // FFmpeg's output waits in the pipes meanwhile.
    progress.BeginStep(calls.size());
    std::size_t left = calls.size();
    std::vector<pollfd> watched;
    while (left > 0) {
        // Only the first request is passed on. It sets a new deadline even if a failed call had
        // already started one.
        if (watch.Requested() && end.request == 0) {
            end.request = watch.Request();
            stopAll(RequestForFfmpeg(end.request));
            killAt = Clock::now() + kGraceBeforeKill;
        }
        if (killAt && Clock::now() >= *killAt) {
            stopAll(SIGKILL);
            // Cleared so that SIGKILL is sent once; a deadline left in the past would make
            // PollTimeout return 0 and the loop spin.
            killAt.reset();
        }
        for (std::size_t i = 0; i < running.size(); ++i) {
            RunningCall& call = running[i];
            if (call.status) {
                continue;
            }
            if (const std::optional<posix::ChildStatus> status = call.child.ReapIfEnded()) {
                call.status = status;
                --left;
                // What FFmpeg wrote just before its end is still in the pipes.
                DrainCall(call, i, calls[i], progress);
                // Must come before WriteError is read: the last line may lack a newline and would
                // still be pending, unchecked.
                call.logRelay.Finish();
                // Exit code 0 is not enough, as the log can report a write error all the same. The
                // callback runs inside the loop, so the other calls are not drained until it
                // returns.
                if (status->ShellCode() == 0 && call.logRelay.WriteError().empty() &&
                    calls[i].finished) {
                    calls[i].finished();
                }
                // The first failure is the step's; the others are only stopped.
                if (status->ShellCode() != 0 && end.request == 0 && !failure) {
                    // A non-zero exit after a request is taken as the effect of the stop, not as a
                    // failure.
                    failure = status;
                    if (left > 0 && !killAt) {
                        stopAll(SIGTERM);
                        killAt = Clock::now() + kGraceBeforeKill;
                    }
                }
            }
        }
        if (left == 0) {
            break;
        }
        watched.assign(1, {watch.Descriptor(), POLLIN, 0});
        for (const RunningCall& call : running) {
            if (!call.status) {
                // poll ignores a negative descriptor. A closed pipe thus keeps its slot without
                // waking the loop.
                watched.push_back({call.log.IsOpen() ? call.log.Get() : -1, POLLIN, 0});
                watched.push_back({call.progress.IsOpen() ? call.progress.Get() : -1, POLLIN, 0});
            }
        }
        // The result is not needed: after an event, a timeout or an interruption, the next lines
        // try every open pipe without blocking.
        poll(watched.data(), watched.size(), PollTimeout(killAt));
        for (std::size_t i = 0; i < running.size(); ++i) {
            if (!running[i].status) {
                DrainCall(running[i], i, calls[i], progress);
            }
        }
    }
    // Without a failure this is the first call's status, also after a request, so `request` has to
    // be looked at as well. The write error is reported separately and can accompany exit code 0.
    end.status = failure ? *failure : running.front().status.value_or(posix::ChildStatus{});
    for (const RunningCall& call : running) {
        if (end.writeError.empty()) {
            end.writeError = call.logRelay.WriteError();
        }
    }
    // With several calls each log describes only its own FFmpeg, so no facts are given. The output
    // also needs the end block, whose time says how much was written.
    if (calls.size() == 1 && calls.front().describesRun) {
        const FfmpegLogFacts& facts = running.front().logRelay.Facts();
        end.input = facts.Input();
        if (const std::optional<double> written = progress.EndSeconds(0)) {
            end.output = facts.Output(*written);
        }
    }
    return end;
}

posix::Result<FfmpegEnd> RunFfmpeg(const std::vector<std::string>& argv,
                                   const std::function<std::optional<double>()>& inputSeconds,
                                   TerminationWatch& watch) {
    ProgressRelay progress(inputSeconds);
    FfmpegCall call{argv};
    call.describesRun = true;
    posix::Result<FfmpegEnd> end = RunFfmpegs({call}, progress, watch);
    // After a failure FFmpeg's own last words are what the program shows.
    if (end && end->request == 0 && end->status.ShellCode() == 0) {
        // Adds a record only if FFmpeg's own end block has not already produced the final one.
        progress.Finish();
    }
    return end;
}

}  // namespace converter
