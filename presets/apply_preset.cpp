/*
 * Carries out a conversion request: the preset's settings go into the job first, then the source,
 * destination and existing-file choice, and the job is started last. The overload taking a name
 * looks the preset up and hands its row to the other overload, or shows a message and leaves the
 * job alone. The row's Custom flag picks both the source of the settings and the source of the
 * output extension, so the two come from the same place.
 */
#include "presets/apply_preset.h"

#include "presets/preset_catalogue.h"

using engine::CheckValue;
using engine::ConversionJob;
using engine::CustomControlValues;
using engine::JobSettings;

namespace presets {
namespace {

constexpr QChar kSeparator = u'/';
constexpr QChar kExtensionDot = u'.';

// Copies only what the row sets; a setting it leaves out keeps the value the job already had. An
// entry with a null TextField is a flag entry, so its FlagField is used instead.
void ApplyCatalogueRow(const PresetSettings& settings, ConversionJob& job) {
    // The two tables are one template's: a row's field and the job's share a place.
    const auto& rowFields = engine::kJobFields<const char*>;
    const auto& jobFields = engine::kJobFields<QString>;
    for (std::size_t i = 0; i < jobFields.size(); ++i) {
        if (rowFields[i].TextField != nullptr) {
            if (const char* value = settings.*rowFields[i].TextField) {
                job.SetText(jobFields[i].TextField, QString::fromLatin1(value));
            }
        } else if (settings.*rowFields[i].FlagField) {
            job.SetFlag(jobFields[i].FlagField, true);
        }
    }
}

// A custom list whose text becomes a setting as it stands.
struct CustomText {
    QString CustomControlValues::*control;
    QString JobSettings::*setting;
};

constexpr CustomText kCustomTexts[] = {
    {&CustomControlValues::Combo8, &JobSettings::VideoSize},
    {&CustomControlValues::Combo7, &JobSettings::VideoFrameRate},
    {&CustomControlValues::Combo3, &JobSettings::VideoBitrate},
    {&CustomControlValues::Combo2, &JobSettings::VideoCodec},
    {&CustomControlValues::Combo4, &JobSettings::AudioCodec},
    {&CustomControlValues::Combo5, &JobSettings::AudioBitrate},
    {&CustomControlValues::Combo6, &JobSettings::AudioSamples},
};

// The output extension is Combo9 as typed (see PresetDestination).
void ApplyCustomControls(const CustomControlValues& controls, ConversionJob& job) {
    // Each text is copied even when empty, so unlike a catalogue row this replaces all seven
    // settings.
    for (const CustomText& text : kCustomTexts) {
        job.SetText(text.setting, controls.*text.control);
    }
    if (controls.Option1) {
        job.SetText(&JobSettings::AudioChannels, QStringLiteral("1"));
    }
    // Tested second, so "2" wins if both options are set; with neither set, the job's channel
    // setting stays as it was.
    if (controls.Option2) {
        job.SetText(&JobSettings::AudioChannels, QStringLiteral("2"));
    }
    // A greyed box counts like an unchecked one: only Checked raises the flag, and nothing here
    // lowers it.
    if (controls.Check1 == CheckValue::Checked) {
        job.SetFlag(&JobSettings::SameQuality, true);
    }
    if (controls.Check2 == CheckValue::Checked) {
        job.SetFlag(&JobSettings::DeInterlace, true);
    }
}

}  // namespace

QString OutputFileName(const QString& fileTitle, const QString& extension) {
    // A leading dot starts a hidden name, not an extension: ".clip" keeps it.
    const qsizetype dot = fileTitle.lastIndexOf(kExtensionDot);
    // Only the last dot counts: "a.b.mpg" with ".avi" gives "a.b.avi". Without a dot, lastIndexOf
    // returns -1 and the whole title is kept.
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

QString PresetDestination(const Preset& preset, const PresetWindow& window) {
    // No dot is added on either path, so the extension has to bring its own.
    const QString extension =
        preset.Custom ? window.CustomControls().Combo9 : QString::fromLatin1(preset.Extension);
    return DestinationFile(window.Text2(), OutputFileName(window.FileTitle(), extension));
}

void ShowPresetNotDefined(const QString& name, PresetWindow& window) {
    window.ShowMessage(QStringLiteral("Error: ") + name + QStringLiteral(" is not defined."),
                       QStringLiteral("Not Supported"), MessageIcon::Exclamation);
}

void ApplyPresetAndConvert(const QString& name, PresetWindow& window, ConversionJob& job,
                           engine::ExistingDestination existing) {
    if (const Preset* preset = FindPreset(name)) {
        ApplyPresetAndConvert(*preset, window, job, existing);
    } else {
        ShowPresetNotDefined(name, window);
    }
}

void ApplyPresetAndConvert(const Preset& preset, PresetWindow& window, ConversionJob& job,
                           engine::ExistingDestination existing) {
    if (preset.Custom) {
        ApplyCustomControls(window.CustomControls(), job);
    } else {
        ApplyCatalogueRow(preset.Settings, job);
    }
    job.SetText(&JobSettings::SourceFile, window.Text1());
    job.SetText(&JobSettings::DestFile, PresetDestination(preset, window));
    // Written for false as well as true, so a value left in the job by an earlier run cannot carry
    // over.
    job.SetFlag(&JobSettings::KeepBoth, existing == engine::ExistingDestination::KeepBoth);
    bool overWrite = existing == engine::ExistingDestination::Replace;
    job.ConvertMedia(overWrite);
}

}  // namespace presets
