// Stands in for FFmpeg in the converter tool's tests: records how it was
// called, names its input on standard error and standard output as FFmpeg
// may, and behaves as FAKE_FFMPEG_MODE says:
//   succeed      writes a short WAV file (FAKE_FFMPEG_SECONDS long, 0.2 by
//                default) with progress blocks on descriptor 3, exits 0
//   write-error  the same, but logs a full disk and still exits 0
//   empty        exits 0 without writing anything
//   garbage      logs binary garbage, then succeeds
//   fail         logs "Conversion failed!" and exits 1
//   hang         waits for a signal, records it, exits 255
//   deaf         ignores SIGTERM and SIGINT and never ends by itself
//   killed       logs a muxing summary, then is killed by SIGKILL
// With FAKE_FFMPEG_WAIT_FOR set, it opens its output, then waits until that
// file exists before it writes. FAKE_FFMPEG_ENCODERS lists the encoders of "-encoders"; with
// FAKE_FFMPEG_TALKATIVE set the listing never ends. FAKE_FFMPEG_CODECS holds the lines of
// "-codecs" after its legend, separated by commas ("D.V.L. wmv3 Windows Media Video 9").
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kMaxSignals = 8;
volatile sig_atomic_t signalCount = 0;
volatile sig_atomic_t signals[kMaxSignals];
constexpr int kProgressDescriptor = 3;
constexpr int kSampleRate = 8000;

void Record(int signal) {
    if (signalCount < kMaxSignals) {
        signals[signalCount] = signal;
        signalCount = signalCount + 1;
    }
}

std::string Environment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// FFmpeg's listing: a legend, a rule, then one encoder a line.
int ListEncoders() {
    std::cout << "Encoders:\n V..... = Video\n A..... = Audio\n ------\n";
    std::istringstream names(Environment("FAKE_FFMPEG_ENCODERS", ""));
    std::string name;
    while (std::getline(names, name, ',')) {
        std::cout << " A..... " << name << "              an encoder\n";
    }
    while (std::getenv("FAKE_FFMPEG_TALKATIVE") != nullptr && std::cout) {
        std::cout << " A..... chatter             an encoder that is not there\n";
    }
    return 0;
}

int ListCodecs() {
    std::cout << "Codecs:\n D..... = Decoding supported\n .E.... = Encoding supported\n -------\n";
    std::istringstream lines(Environment("FAKE_FFMPEG_CODECS", ""));
    std::string line;
    while (std::getline(lines, line, ',')) {
        std::cout << " " << line << "\n";
    }
    return 0;
}

std::string OutputPath(const std::string& url) {
    const std::string prefix = "file:";
    return url.rfind(prefix, 0) == 0 ? url.substr(prefix.size()) : url;
}

void Put(std::ostream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// 8 kHz mono 16-bit silence: the smallest file FFmpeg's demuxers read back.
void WriteWav(std::ostream& out, double seconds) {
    const auto samples = static_cast<std::uint32_t>(seconds * kSampleRate);
    out << "RIFF";
    Put(out, 36 + samples * 2, 4);
    out << "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, 1, 2);
    Put(out, kSampleRate, 4);
    Put(out, kSampleRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out << "data";
    Put(out, samples * 2, 4);
    out << std::string(samples * 2, '\0');
}

// FFmpeg's "-progress" blocks, a few lines per write as FFmpeg does.
void WriteProgress(double seconds) {
    std::string blocks;
    for (int step = 1; step <= 4; ++step) {
        const auto us = static_cast<long long>(seconds * 1e6 * step / 4);
        blocks += "out_time_us=" + std::to_string(us) + "\nspeed=" + std::to_string(step) +
                  ".5x\nprogress=" + (step == 4 ? "end" : "continue") + "\n";
    }
    [[maybe_unused]] const ssize_t written =
        write(kProgressDescriptor, blocks.data(), blocks.size());
}

int Hang(const std::string& log, bool deaf) {
    struct sigaction action {};
    action.sa_handler = deaf ? SIG_IGN : Record;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Renamed into place, so that a reader never sees it half written.
    std::ofstream(log + "/started.part") << getpid() << "\n";
    std::rename((log + "/started.part").c_str(), (log + "/started").c_str());
    while (signalCount == 0) {
        pause();
    }
    // Long enough for a second, wrongly forwarded request to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ofstream out(log + "/signals");
    for (int i = 0; i < signalCount; ++i) {
        out << signals[i] << "\n";
    }
    return 255;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string log = Environment("FAKE_FFMPEG_LOG", ".");
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-encoders") {
            std::ofstream(log + "/listed") << "yes\n";
            return ListEncoders();
        }
        if (std::string(argv[i]) == "-codecs") {
            return ListCodecs();
        }
    }
    {
        std::ofstream arguments(log + "/arguments");
        for (int i = 1; i < argc; ++i) {
            arguments << argv[i] << "\n";
        }
    }
    // FFmpeg names its input in its log, and may write on its standard output.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "-i") {
            std::cerr << "[info] Input #0, wav, from '" << argv[i + 1] << "':\n" << std::flush;
            std::cout << "stdout of FFmpeg, reading " << argv[i + 1] << "\n" << std::flush;
        }
    }
    const std::string output = OutputPath(argv[argc - 1]);
    const std::string mode = Environment("FAKE_FFMPEG_MODE", "succeed");
    const double seconds = std::atof(Environment("FAKE_FFMPEG_SECONDS", "0.2").c_str());
    if (mode == "hang" || mode == "deaf") {
        return Hang(log, mode == "deaf");
    }
    if (mode == "empty") {
        return 0;
    }
    if (mode == "killed") {
        std::cerr << "[info] video:0kB audio:16kB subtitle:0kB muxing overhead: 1.4%" << std::endl;
        raise(SIGKILL);
    }
    if (mode == "fail") {
        std::ofstream(output) << "partial\n";
        std::cerr << "[error] Conversion failed!\n";
        return 1;
    }
    if (mode == "garbage") {
        std::string noise;
        for (int byte = 0; byte < 256; ++byte) {
            noise += static_cast<char>(byte);
        }
        std::cerr << noise << noise << std::flush;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    const std::string waitFor = Environment("FAKE_FFMPEG_WAIT_FOR", "");
    while (!waitFor.empty() && access(waitFor.c_str(), F_OK) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    WriteWav(out, seconds);
    out.close();
    WriteProgress(seconds);
    if (mode == "write-error") {
        std::cerr << "[wav @ 0x5581c0] [error] Error writing trailer of " << output
                  << ": No space left on device\n";
    }
    return 0;
}
