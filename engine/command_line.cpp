#include "engine/command_line.h"

#include <QRegularExpression>
#include <utility>

namespace engine {

namespace {

void AppendOption(QString& options, const char* literal, const QString& value) {
    if (!value.isEmpty()) {
        options += QLatin1String(literal) + value + QLatin1Char(' ');
    }
}

void AppendFlag(QString& options, const char* literal, bool on) {
    if (on) {
        options += QLatin1String(literal) + QLatin1Char(' ');
    }
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool HoldsBlank(const QString& text) {
    return text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('\t'));
}

}  // namespace

QString OptionString(const JobSettings& s, bool overWrite) {
    QString options;
    AppendFlag(options, "-y", overWrite);
    AppendOption(options, "-b ", s.VideoBitrate);
    AppendOption(options, "-r ", s.VideoFrameRate);
    AppendOption(options, "-s ", s.VideoSize);
    AppendOption(options, "-vcodec ", s.VideoCodec);
    AppendOption(options, "-vtag ", s.VideoFourCCTag);
    AppendOption(options, "-aspect ", s.VideoAspectRatio);
    AppendOption(options, "-bt ", s.VideoBitrateTolerance);
    AppendOption(options, "-f ", s.ForceFormat);
    AppendOption(options, "-target ", s.TargetFormat);
    AppendOption(options, "-bufsize ", s.RateControlBuffer);
    AppendOption(options, "-g ", s.GroupOfPictureSize);
    AppendOption(options, "-qscale ", s.VideoQuantiserScale);
    AppendOption(options, "-maxrate ", s.MaxVideoBitrate);
    AppendFlag(options, "-deinterlace", s.DeInterlace);
    AppendFlag(options, "-sameq", s.SameQuality);
    AppendOption(options, "-acodec ", s.AudioCodec);
    AppendOption(options, "-atag ", s.AudioFourCCTag);
    AppendOption(options, "-ab ", s.AudioBitrate);
    AppendOption(options, "-ar ", s.AudioSamples);
    AppendOption(options, "-ac ", s.AudioChannels);
    return options;
}

QString CommandLineText(const QString& toolPath, const JobSettings& settings,
                        const QString& options) {
    const QString tool = HoldsBlank(toolPath) ? Quoted(toolPath) : toolPath;
    return tool + QStringLiteral(" -i ") + Quoted(settings.SourceFile) + QLatin1Char(' ') +
           options + Quoted(settings.DestFile);
}

QStringList ArgumentVector(const QString& toolPath, const JobSettings& settings,
                           const QString& options) {
    // Values are not quoted in the text, so a value with a blank is two words.
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    QStringList arguments{toolPath, QStringLiteral("-i"), settings.SourceFile};
    arguments += options.split(blanks, Qt::SkipEmptyParts);
    arguments << settings.DestFile;
    return arguments;
}

}  // namespace engine
