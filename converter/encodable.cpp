/*
 * Sorts a codec name into one of four answers by looking it up in FFmpeg's listings, and words
 * that answer as a record or as the reason for a failure. ParseCodecList supplies two of the three
 * lists Judge searches; the encoder list must be filled separately before Judge is asked.
 */
#include "converter/encodable.h"

#include <algorithm>

#include "converter/ffmpeg_lookup.h"

namespace converter {
namespace {

// Debian builds libavcodec twice; the extra flavour adds the OpenCORE AMR and
// VisualOn AMR-WB libraries, which bring these two encoders (the others they
// bring are decoders).
constexpr std::string_view kExtraPackageEncoders[] = {"libopencore_amrnb", "libvo_amrwbenc"};
constexpr std::string_view kExtraPackage = "libavcodec-extra";

constexpr std::string_view kEncodersClause = "(encoders: ";
// The capability flags: "DEV.LS", the second one is encoding.
constexpr std::size_t kEncodingFlag = 1;

template <typename Names>
bool Contains(const Names& names, std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

}  // namespace

// Appends to the lists without clearing them, and leaves the encoder list alone.
void ParseCodecList(std::string_view listing, FfmpegCodecs& codecs) {
    for (const ListingRow& row : ParseListing(listing)) {
        codecs.knownCodecs.push_back(row.name);
        // "DEV.LS" has 'E' at index 1 and goes into both lists; "D.V.LS" can only be decoded and
        // stays merely known. The length test guards rows with shorter flags.
        if (row.flags.size() > kEncodingFlag && row.flags[kEncodingFlag] == 'E') {
            codecs.encodableCodecs.push_back(row.name);
        }
    }
}

// The order matters: the listings come first, so an FFmpeg that already has an extra encoder
// answers Encodes instead of asking for the package.
Encodability Judge(std::string_view codec, std::string_view encoder, const FfmpegCodecs& codecs) {
    if (Contains(codecs.encoders, encoder) || Contains(codecs.encodableCodecs, encoder)) {
        return Encodability::Encodes;
    }
    if (ProvidedByExtraPackage(encoder)) {
        return Encodability::NeedsExtraPackage;
    }
    // A name with a rule asks for an encoder FFmpeg once had.
    const bool renamed = codec != encoder;
    // For "xvid" with "libxvid" unlisted, the differing names alone give NoEncoder; an unchanged
    // name that is in no list gives Unknown.
    if (renamed || Contains(codecs.knownCodecs, codec)) {
        return Encodability::NoEncoder;
    }
    return Encodability::Unknown;
}

bool ProvidedByExtraPackage(std::string_view encoder) {
    return Contains(kExtraPackageEncoders, encoder);
}

std::string EncodableLine(std::string_view codec, std::string_view encoder,
                          Encodability encodability) {
    return protocol::EncodableRecord({std::string(codec), encodability, std::string(encoder)});
}

std::string CodecFailureMessage(std::string_view codec, std::string_view encoder,
                                Encodability encodability) {
    const std::string cannot = "this FFmpeg cannot encode " + Quoted(codec);
    switch (encodability) {
        case Encodability::Encodes:
            return {};
        case Encodability::NeedsExtraPackage:
            return cannot + ": its encoder " + Quoted(encoder) + " comes with the Debian package " +
                   Quoted(kExtraPackage) + "; install that package";
        case Encodability::NoEncoder:
            // The encoder is named only when it differs from the codec, as it would otherwise
            // repeat the same word.
            return cannot +
                   (codec == encoder ? "" : " (it has no encoder " + Quoted(encoder) + ")") +
                   "; choose another codec";
        case Encodability::Unknown:
            return "this FFmpeg does not know the codec " + Quoted(codec) +
                   "; choose another codec";
    }
    return {};
}

}  // namespace converter
