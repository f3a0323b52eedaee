#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "engine/command_line.h"
#include "engine/conversion_job.h"
#include "engine/job_settings.h"

// Records what a preset hands the engine, and renders it as the engine's
// option string would read.
class RecordingJob : public engine::ConversionJob {
  public:
    void SetText(QString engine::JobSettings::*setting, const QString& value) override {
        const QString name = NameOf(&engine::JobField<QString>::TextField, setting);
        calls.append(name);
        texts[name] = value;
        settings_.*setting = value;
    }
    void SetFlag(bool engine::JobSettings::*setting, bool value) override {
        settings_.*setting = value;
        // Like OverWrite a choice of the start, not a preset's setting.
        if (setting == &engine::JobSettings::KeepBoth) {
            keepBoth = value;
            return;
        }
        const QString name = NameOf(&engine::JobField<QString>::FlagField, setting);
        calls.append(name);
        flags[name] = value;
    }

    void ConvertMedia(bool& OverWrite) override {
        ++convertCalls;
        overWrite = OverWrite;
    }

    // The engine's option string for the recorded settings: "-y" first when
    // OverWrite was passed, "-keep_both" when asked, then the options in the
    // engine's fixed order.
    QString Options() const { return engine::OptionString(settings_, overWrite); }

    QMap<QString, QString> texts;  // by property name
    QMap<QString, bool> flags;
    QStringList calls;  // every property set, in call order
    int convertCalls = 0;
    bool overWrite = false;
    bool keepBoth = false;

  private:
    // The property name of the setting whose field is `field`.
    template <typename Field>
    static QString NameOf(Field engine::JobField<QString>::*column, Field field) {
        for (const engine::JobField<QString>& row : engine::kJobFields<QString>) {
            if (row.*column == field) {
                return QString::fromLatin1(row.Name);
            }
        }
        return QStringLiteral("?");
    }

    engine::JobSettings settings_;
};
