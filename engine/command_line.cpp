#include "engine/command_line.h"

namespace engine {

namespace {

// Calls visit(literal, value) for every option of the job in its fixed order;
// value is null for the flags ("-y" among them).
template <typename Visit>
void ForEachOption(const JobSettings& s, bool overWrite, Visit visit) {
    const auto option = [&](const char* literal, const QString& value) {
        if (!value.isEmpty()) {
            visit(literal, &value);
        }
    };
    const auto flag = [&](const char* literal, bool on) {
        if (on) {
            visit(literal, nullptr);
        }
    };
    flag("-y", overWrite);
    flag("-keep_both", s.KeepBoth);
    option("-b", s.VideoBitrate);
    option("-r", s.VideoFrameRate);
    option("-s", s.VideoSize);
    option("-vcodec", s.VideoCodec);
    option("-vtag", s.VideoFourCCTag);
    option("-aspect", s.VideoAspectRatio);
    option("-bt", s.VideoBitrateTolerance);
    option("-f", s.ForceFormat);
    option("-target", s.TargetFormat);
    option("-bufsize", s.RateControlBuffer);
    option("-g", s.GroupOfPictureSize);
    option("-qscale", s.VideoQuantiserScale);
    option("-maxrate", s.MaxVideoBitrate);
    flag("-deinterlace", s.DeInterlace);
    flag("-sameq", s.SameQuality);
    option("-acodec", s.AudioCodec);
    option("-atag", s.AudioFourCCTag);
    option("-ab", s.AudioBitrate);
    option("-ar", s.AudioSamples);
    option("-ac", s.AudioChannels);
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool HoldsBlank(const QString& text) {
    return text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('\t'));
}

}  // namespace

QString OptionString(const JobSettings& settings, bool overWrite) {
    QString options;
    ForEachOption(settings, overWrite, [&](const char* literal, const QString* value) {
        options += QLatin1String(literal) + QLatin1Char(' ');
        if (value != nullptr) {
            options += *value + QLatin1Char(' ');
        }
    });
    return options;
}

QString CommandLineText(const QString& toolPath, const JobSettings& settings,
                        const QString& options) {
    const QString tool = HoldsBlank(toolPath) ? Quoted(toolPath) : toolPath;
    return tool + QStringLiteral(" -i ") + Quoted(settings.SourceFile) + QLatin1Char(' ') +
           options + Quoted(settings.DestFile);
}

QStringList ArgumentVector(const QString& toolPath, const JobSettings& settings, bool overWrite) {
    QStringList arguments{toolPath, QStringLiteral("-i"), settings.SourceFile};
    ForEachOption(settings, overWrite, [&](const char* literal, const QString* value) {
        arguments << QLatin1String(literal);
        if (value != nullptr) {
            arguments << *value;
        }
    });
    arguments << settings.DestFile;
    return arguments;
}

}  // namespace engine
