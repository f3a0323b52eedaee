// Stands in for FFmpeg in the converter tool's tests: records how it was
// called and behaves as FAKE_FFMPEG_MODE says ("succeed", "fail" or "hang").
#include <signal.h>
#include <unistd.h>

#include <chrono>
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
    return 0;
}

std::string OutputPath(const std::string& url) {
    const std::string prefix = "file:";
    return url.rfind(prefix, 0) == 0 ? url.substr(prefix.size()) : url;
}

int Hang(const std::string& log) {
    struct sigaction action {};
    action.sa_handler = Record;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::ofstream(log + "/started") << getpid() << "\n";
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
    }
    {
        std::ofstream arguments(log + "/arguments");
        for (int i = 1; i < argc; ++i) {
            arguments << argv[i] << "\n";
        }
    }
    const std::string output = OutputPath(argv[argc - 1]);
    const std::string mode = Environment("FAKE_FFMPEG_MODE", "succeed");
    std::ofstream(output) << (mode == "succeed" ? "converted\n" : "partial\n");
    if (mode == "succeed") {
        return 0;
    }
    if (mode == "hang") {
        return Hang(log);
    }
    std::cerr << "Conversion failed!\n";
    return 1;
}
