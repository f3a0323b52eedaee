/*
 * Stands in for the preset window: the getters return public fields that a test may overwrite, and
 * shown messages are stored instead of displayed. The defaults describe a complete conversion, so
 * tests set only what they vary.
 */
#pragma once

#include <QList>
#include <QString>

#include "presets/preset_window.h"

struct ShownMessage {
    QString text;
    QString title;
    presets::MessageIcon icon;
};

struct FakeWindow : presets::PresetWindow {
    QString Text1() const override { return input; }
    QString Text2() const override { return outputDirectory; }
    QString FileTitle() const override { return fileTitle; }
    engine::CustomControlValues CustomControls() const override { return custom; }
    void ShowMessage(const QString& text, const QString& title,
                     presets::MessageIcon icon) override {
        messages.append({text, title, icon});
    }

    QString input = "/home/me/My Clips/clip.avi";
    QString outputDirectory = "/home/me/Out/";
    QString fileTitle = "clip.avi";
    engine::CustomControlValues custom;
    /* Kept in display order; stays empty when nothing was reported. */
    QList<ShownMessage> messages;
};
