#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "protocol/tool_records.h"

// Whether this FFmpeg can encode a codec the program names, and the words for
// a codec it cannot. The program's codec names are those of the old dialect
// ("xvid", "amr_nb"); ModernEncoderName gives the encoder each one asks for.
namespace converter {

using protocol::Encodability;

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

// The answer record of "avformat.dll --encodable NAME...", line feed
// included (see protocol::EncodableRecord).
std::string EncodableLine(std::string_view codec, std::string_view encoder,
                          Encodability encodability);

// The one-line reason a conversion that asked for `codec` failed; empty for
// Encodes.
std::string CodecFailureMessage(std::string_view codec, std::string_view encoder,
                                Encodability encodability);

}  // namespace converter
