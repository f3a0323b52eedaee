#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include "engine/conversion_job.h"

// Records what a preset hands the engine, and renders it as the engine's
// option string would read.
class RecordingJob : public engine::ConversionJob {
  public:
    void setRateControlBuffer(const QString& v) override { Set("RateControlBuffer", v); }
    void setVideoBitrateTolerance(const QString& v) override { Set("VideoBitrateTolerance", v); }
    void setTargetFormat(const QString& v) override { Set("TargetFormat", v); }
    void setGroupOfPictureSize(const QString& v) override { Set("GroupOfPictureSize", v); }
    void setVideoQuantiserScale(const QString& v) override { Set("VideoQuantiserScale", v); }
    void setMaxVideoBitrate(const QString& v) override { Set("MaxVideoBitrate", v); }
    void setSourceFile(const QString& v) override { Set("SourceFile", v); }
    void setDestFile(const QString& v) override { Set("DestFile", v); }
    void setDeInterlace(bool v) override { SetFlag("DeInterlace", v); }
    void setSameQuality(bool v) override { SetFlag("SameQuality", v); }
    // Like OverWrite a choice of the start, not a preset's setting.
    void setKeepBoth(bool v) override { keepBoth = v; }
    void setVideoSize(const QString& v) override { Set("VideoSize", v); }
    void setVideoBitrate(const QString& v) override { Set("VideoBitrate", v); }
    void setVideoFrameRate(const QString& v) override { Set("VideoFrameRate", v); }
    void setVideoCodec(const QString& v) override { Set("VideoCodec", v); }
    void setVideoFourCCTag(const QString& v) override { Set("VideoFourCCTag", v); }
    void setVideoAspectRatio(const QString& v) override { Set("VideoAspectRatio", v); }
    void setForceFormat(const QString& v) override { Set("ForceFormat", v); }
    void setAudioBitrate(const QString& v) override { Set("AudioBitrate", v); }
    void setAudioCodec(const QString& v) override { Set("AudioCodec", v); }
    void setAudioFourCCTag(const QString& v) override { Set("AudioFourCCTag", v); }
    void setAudioSamples(const QString& v) override { Set("AudioSamples", v); }
    void setAudioChannels(const QString& v) override { Set("AudioChannels", v); }

    void ConvertMedia(bool& OverWrite) override {
        ++convertCalls;
        overWrite = OverWrite;
    }

    // The engine's option string for the recorded settings: "-y" first when
    // OverWrite was passed, "-keep_both" when asked, then the options in the
    // engine's fixed order.
    QString Options() const {
        static const QList<QPair<QString, QString>> kOrder = {
            {"VideoBitrate", "-b "},
            {"VideoFrameRate", "-r "},
            {"VideoSize", "-s "},
            {"VideoCodec", "-vcodec "},
            {"VideoFourCCTag", "-vtag "},
            {"VideoAspectRatio", "-aspect "},
            {"VideoBitrateTolerance", "-bt "},
            {"ForceFormat", "-f "},
            {"TargetFormat", "-target "},
            {"RateControlBuffer", "-bufsize "},
            {"GroupOfPictureSize", "-g "},
            {"VideoQuantiserScale", "-qscale "},
            {"MaxVideoBitrate", "-maxrate "},
            {"DeInterlace", "-deinterlace"},
            {"SameQuality", "-sameq"},
            {"AudioCodec", "-acodec "},
            {"AudioFourCCTag", "-atag "},
            {"AudioBitrate", "-ab "},
            {"AudioSamples", "-ar "},
            {"AudioChannels", "-ac "},
        };
        QString options = overWrite ? QStringLiteral("-y ") : QString();
        if (keepBoth) {
            options += QStringLiteral("-keep_both ");
        }
        for (const auto& [property, literal] : kOrder) {
            if (flags.value(property)) {
                options += literal + ' ';
            } else if (!texts.value(property).isEmpty()) {
                options += literal + texts.value(property) + ' ';
            }
        }
        return options;
    }

    QMap<QString, QString> texts;
    QMap<QString, bool> flags;
    QStringList calls;  // every property set, in call order
    int convertCalls = 0;
    bool overWrite = false;
    bool keepBoth = false;

  private:
    void Set(const QString& property, const QString& value) {
        calls.append(property);
        texts[property] = value;
    }
    void SetFlag(const QString& property, bool value) {
        calls.append(property);
        flags[property] = value;
    }
};
