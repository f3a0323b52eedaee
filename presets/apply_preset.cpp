#include "presets/apply_preset.h"

#include "presets/preset_catalogue.h"

using engine::ConversionJob;

namespace presets {
namespace {

constexpr QChar kSeparator = u'/';
constexpr QChar kExtensionDot = u'.';

void SetIfListed(const char* value, void (ConversionJob::*setter)(const QString&),
                 ConversionJob& job) {
    if (value != nullptr) {
        (job.*setter)(QString::fromLatin1(value));
    }
}

void ApplyCatalogueRow(const Preset& preset, ConversionJob& job) {
    SetIfListed(preset.ForceFormat, &ConversionJob::setForceFormat, job);
    SetIfListed(preset.VideoSize, &ConversionJob::setVideoSize, job);
    SetIfListed(preset.VideoFrameRate, &ConversionJob::setVideoFrameRate, job);
    SetIfListed(preset.VideoBitrate, &ConversionJob::setVideoBitrate, job);
    SetIfListed(preset.VideoCodec, &ConversionJob::setVideoCodec, job);
    SetIfListed(preset.VideoAspectRatio, &ConversionJob::setVideoAspectRatio, job);
    SetIfListed(preset.VideoBitrateTolerance, &ConversionJob::setVideoBitrateTolerance, job);
    SetIfListed(preset.GroupOfPictureSize, &ConversionJob::setGroupOfPictureSize, job);
    SetIfListed(preset.VideoQuantiserScale, &ConversionJob::setVideoQuantiserScale, job);
    SetIfListed(preset.MaxVideoBitrate, &ConversionJob::setMaxVideoBitrate, job);
    SetIfListed(preset.RateControlBuffer, &ConversionJob::setRateControlBuffer, job);
    SetIfListed(preset.AudioCodec, &ConversionJob::setAudioCodec, job);
    SetIfListed(preset.AudioChannels, &ConversionJob::setAudioChannels, job);
    SetIfListed(preset.AudioBitrate, &ConversionJob::setAudioBitrate, job);
    SetIfListed(preset.AudioSamples, &ConversionJob::setAudioSamples, job);
    if (preset.SameQuality) {
        job.setSameQuality(true);
    }
    if (preset.DeInterlace) {
        job.setDeInterlace(true);
    }
}

// The output extension is Combo9 as typed (see PresetDestination).
void ApplyCustomControls(const CustomControlValues& controls, ConversionJob& job) {
    job.setVideoSize(controls.Combo8);
    job.setVideoFrameRate(controls.Combo7);
    job.setVideoBitrate(controls.Combo3);
    job.setVideoCodec(controls.Combo2);
    job.setAudioCodec(controls.Combo4);
    job.setAudioBitrate(controls.Combo5);
    job.setAudioSamples(controls.Combo6);
    if (controls.Option1) {
        job.setAudioChannels(QStringLiteral("1"));
    }
    if (controls.Option2) {
        job.setAudioChannels(QStringLiteral("2"));
    }
    if (controls.Check1 == CheckValue::Checked) {
        job.setSameQuality(true);
    }
    if (controls.Check2 == CheckValue::Checked) {
        job.setDeInterlace(true);
    }
}

}  // namespace

QString OutputFileName(const QString& fileTitle, const QString& extension) {
    // A leading dot starts a hidden name, not an extension: ".clip" keeps it.
    const qsizetype dot = fileTitle.lastIndexOf(kExtensionDot);
    const QString base = dot > 0 ? fileTitle.left(dot) : fileTitle;
    return base + extension;
}

QString DestinationFile(const QString& outputDirectory, const QString& fileName) {
    // An empty directory stays relative rather than becoming the root.
    if (outputDirectory.isEmpty() || outputDirectory.endsWith(kSeparator)) {
        return outputDirectory + fileName;
    }
    return outputDirectory + kSeparator + fileName;
}

std::optional<QString> PresetDestination(const QString& name, const PresetWindow& window) {
    const Preset* preset = FindPreset(name);
    if (preset == nullptr) {
        return std::nullopt;
    }
    const QString extension =
        preset->Custom ? window.CustomControls().Combo9 : QString::fromLatin1(preset->Extension);
    return DestinationFile(window.Text2(), OutputFileName(window.FileTitle(), extension));
}

void ApplyPresetAndConvert(const QString& name, PresetWindow& window, ConversionJob& job,
                           engine::ExistingDestination existing) {
    const Preset* preset = FindPreset(name);
    if (preset == nullptr) {
        window.ShowMessage(QStringLiteral("Error: ") + name + QStringLiteral(" is not defined."),
                           QStringLiteral("Not Supported"), MessageIcon::Exclamation);
        return;
    }
    if (preset->Custom) {
        ApplyCustomControls(window.CustomControls(), job);
    } else {
        ApplyCatalogueRow(*preset, job);
    }
    job.setSourceFile(window.Text1());
    job.setDestFile(*PresetDestination(name, window));
    job.setKeepBoth(existing == engine::ExistingDestination::KeepBoth);
    bool overWrite = existing == engine::ExistingDestination::Replace;
    job.ConvertMedia(overWrite);
}

}  // namespace presets
