#pragma once

#include <QString>

namespace engine {

// The settings of one conversion job. Text values are kept verbatim; an empty
// text means "not set".
struct JobSettings {
    QString VideoBitrate;
    QString VideoFrameRate;
    QString VideoSize;
    QString VideoCodec;
    QString VideoFourCCTag;
    QString VideoAspectRatio;
    QString VideoBitrateTolerance;
    QString ForceFormat;
    QString TargetFormat;
    QString RateControlBuffer;
    QString GroupOfPictureSize;
    QString VideoQuantiserScale;
    QString MaxVideoBitrate;
    bool DeInterlace = false;
    bool SameQuality = false;
    // Not one of the converter's own settings: asks the tool to keep an
    // existing destination and write beside it.
    bool KeepBoth = false;
    QString AudioCodec;
    QString AudioFourCCTag;
    QString AudioBitrate;
    QString AudioSamples;
    QString AudioChannels;
    QString SourceFile;
    QString DestFile;
};

}  // namespace engine
