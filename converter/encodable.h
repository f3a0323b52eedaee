#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether this FFmpeg can encode a codec the program names, and the words for
// a codec it cannot. The program's codec names are those of the old dialect
// ("xvid", "amr_nb"); ModernEncoderName gives the encoder each one asks for.
namespace converter {

enum class Encodability {
    Encodes,
    // The encoder is missing, and Debian's libavcodec-extra provides it.
    NeedsExtraPackage,
    // FFmpeg knows the codec (or the name has a rule) but has no encoder for it.
    NoEncoder,
    // FFmpeg knows no codec of that name.
    Unknown,
};

// What the FFmpeg at hand can encode, from its "-encoders" and "-codecs" listings.
struct FfmpegCodecs {
    std::vector<std::string> encoders;
    // Codec names FFmpeg resolves to an encoder of its own choice ("theora").
    std::vector<std::string> encodableCodecs;
    // Every codec name of "-codecs", encodable or not.
    std::vector<std::string> knownCodecs;
};

// Adds the codec names of a "-codecs" listing to `codecs`.
void ParseCodecList(std::string_view listing, FfmpegCodecs& codecs);

// `codec` is the program's name, `encoder` the one ModernEncoderName gives.
Encodability Judge(std::string_view codec, std::string_view encoder, const FfmpegCodecs& codecs);

// True for the encoders that Debian builds only into libavcodec-extra.
bool ProvidedByExtraPackage(std::string_view encoder);

// The answer line of "avformat.dll --encodable NAME...", line feed included:
//     quorvane-encodable NAME VERDICT ENCODER
// VERDICT is "yes", "extra" (install libavcodec-extra), "no" (no encoder) or
// "unknown" (no such codec); NAME and ENCODER are written as in the
// temporary-file announcement (bytes outside 0x21..0x7E and '%' as %XX).
std::string EncodableLine(std::string_view codec, std::string_view encoder,
                          Encodability encodability);

// The one-line reason a conversion that asked for `codec` failed; empty for
// Encodes.
std::string CodecFailureMessage(std::string_view codec, std::string_view encoder,
                                Encodability encodability);

}  // namespace converter
