#include "converter/declared_length.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/posix/descriptor.h"

namespace converter {
namespace {

// A WAV's header chunks come first and are few; a file that has more before
// its data is not walked further.
constexpr int kMaxChunks = 64;
constexpr std::uint32_t kStreamedSize = 0xFFFFFFFF;
constexpr std::uint64_t kStreamedSize64 = 0xFFFFFFFFFFFFFFFF;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kRiffHeaderBytes = 12;
// "fmt ": format tag, channels, sample rate, then the byte rate.
constexpr std::size_t kByteRateOffset = 8;
constexpr std::size_t kFormatBytes = 16;
// "ds64": the RIFF size, then the data size, both 64 bits.
constexpr std::size_t kDs64DataSizeOffset = 8;
constexpr std::size_t kDs64Bytes = 24;

std::uint64_t LittleEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// Exactly `size` bytes at `offset`, or false.
bool ReadAt(int fd, std::uint64_t offset, unsigned char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = pread(fd, buffer + done, size - done, off_t(offset + done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += std::size_t(count);
    }
    return true;
}

struct WavLayout {
    std::uint64_t byteRate = 0;
    std::optional<std::uint64_t> ds64DataSize;
    std::optional<std::uint64_t> dataOffset;
    std::uint64_t dataSize = 0;
    bool streamed = false;
};

bool IsChunk(const unsigned char* header, std::string_view id) {
    return std::string_view(reinterpret_cast<const char*>(header), 4) == id;
}

// Walks the chunks after the RIFF header, within the file; the data chunk is
// stepped over by its declared size, so a format chunk after it is found too.
WavLayout ReadLayout(int fd, std::uint64_t fileSize, bool rf64) {
    WavLayout layout;
    std::uint64_t offset = kRiffHeaderBytes;
    for (int chunk = 0; chunk < kMaxChunks && offset + kChunkHeaderBytes <= fileSize; ++chunk) {
        unsigned char header[kChunkHeaderBytes];
        if (!ReadAt(fd, offset, header, sizeof header)) {
            break;
        }
        const std::uint64_t body = offset + kChunkHeaderBytes;
        std::uint64_t size = LittleEndian(header + 4, 4);
        if (IsChunk(header, "fmt ") && size >= kFormatBytes) {
            unsigned char format[kFormatBytes];
            if (ReadAt(fd, body, format, sizeof format)) {
                layout.byteRate = LittleEndian(format + kByteRateOffset, 4);
            }
        } else if (IsChunk(header, "ds64") && rf64 && size >= kDs64Bytes) {
            unsigned char sizes[kDs64Bytes];
            if (ReadAt(fd, body, sizes, sizeof sizes)) {
                layout.ds64DataSize = LittleEndian(sizes + kDs64DataSizeOffset, 8);
            }
        } else if (IsChunk(header, "data") && !layout.dataOffset) {
            if (size == kStreamedSize && rf64 && layout.ds64DataSize) {
                size = *layout.ds64DataSize;
            }
            layout.dataOffset = body;
            layout.dataSize = size;
            layout.streamed = size == 0 || size == kStreamedSize || size == kStreamedSize64;
            if (layout.streamed) {
                break;
            }
        }
        // Chunks are padded to an even size; a size past the file ends the walk.
        if (size > fileSize - body) {
            break;
        }
        offset = body + size + (size & 1);
    }
    return layout;
}

}  // namespace

std::optional<double> CutShortWavLength(const std::string& path) {
    // Never blocks on a FIFO, should one have taken the file's place.
    const posix::Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.IsOpen() || fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    const auto fileSize = std::uint64_t(status.st_size);
    unsigned char riff[kRiffHeaderBytes];
    if (!ReadAt(fd.Get(), 0, riff, sizeof riff) || !IsChunk(riff + 8, "WAVE")) {
        return std::nullopt;
    }
    const bool rf64 = IsChunk(riff, "RF64");
    if (!rf64 && !IsChunk(riff, "RIFF")) {
        return std::nullopt;
    }
    const WavLayout layout = ReadLayout(fd.Get(), fileSize, rf64);
    if (!layout.dataOffset || layout.streamed || layout.byteRate == 0) {
        return std::nullopt;
    }
    const std::uint64_t held = fileSize - *layout.dataOffset;
    if (held >= layout.dataSize) {
        return std::nullopt;
    }
    return static_cast<double>(layout.dataSize) / static_cast<double>(layout.byteRate);
}

}  // namespace converter
