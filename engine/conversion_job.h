#pragma once

#include <QString>

namespace engine {

// Per job: whether an existing destination is replaced (ConvertMedia's
// OverWrite), kept with the job then skipped, or kept with the result given
// the next free name beside it ("clip (1).mp3", the job's KeepBoth).
enum class ExistingDestination { Replace, Keep, KeepBoth };

// What a preset needs from the conversion engine: the job's write-only
// settings and the start. `AVC` implements it; tests may record through it.
class ConversionJob {
  public:
    virtual ~ConversionJob() = default;

    virtual void setRateControlBuffer(const QString& StrValue) = 0;
    virtual void setVideoBitrateTolerance(const QString& StrValue) = 0;
    virtual void setTargetFormat(const QString& StrValue) = 0;
    virtual void setGroupOfPictureSize(const QString& StrValue) = 0;
    virtual void setVideoQuantiserScale(const QString& StrValue) = 0;
    virtual void setMaxVideoBitrate(const QString& StrValue) = 0;
    virtual void setSourceFile(const QString& StrValue) = 0;
    virtual void setDestFile(const QString& StrValue) = 0;
    virtual void setDeInterlace(bool StrValue) = 0;
    virtual void setSameQuality(bool StrValue) = 0;
    // With OverWrite false: an existing destination stays and the result
    // takes the next free name beside it.
    virtual void setKeepBoth(bool StrValue) = 0;
    virtual void setVideoSize(const QString& StrValue) = 0;
    virtual void setVideoBitrate(const QString& StrValue) = 0;
    virtual void setVideoFrameRate(const QString& StrValue) = 0;
    virtual void setVideoCodec(const QString& StrValue) = 0;
    virtual void setVideoFourCCTag(const QString& StrValue) = 0;
    virtual void setVideoAspectRatio(const QString& StrValue) = 0;
    virtual void setForceFormat(const QString& StrValue) = 0;
    virtual void setAudioBitrate(const QString& StrValue) = 0;
    virtual void setAudioCodec(const QString& StrValue) = 0;
    virtual void setAudioFourCCTag(const QString& StrValue) = 0;
    virtual void setAudioSamples(const QString& StrValue) = 0;
    virtual void setAudioChannels(const QString& StrValue) = 0;

    // OverWrite is taken by reference and left unchanged.
    virtual void ConvertMedia(bool& OverWrite) = 0;
};

}  // namespace engine
