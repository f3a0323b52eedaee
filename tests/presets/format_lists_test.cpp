/*
 * Compares the contents of the format drop-downs with tables written out in full here. The
 * expected tables are deliberately separate from the code under test, so any added, dropped,
 * renamed or moved item must be changed in both places. One test checks the lists as filled, one
 * checks the tables themselves, and the last checks the function that returns only the preset
 * names.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "presets/format_lists.h"
#include "presets/preset_catalogue.h"
#include "tests/support/qstring_printer.h"

namespace {

using presets::Control;

// Order counts, because list equality compares item by item. Spelling counts too: presets are
// found by exact name, so "mp3 sound (mp3)" would not match "MP3 Sound (MP3)".
const QStringList kPresetNames = {
    "AVI (MPEG4-DivX-Compatible)",
    "AVI (MPEG4-DivX-Best Quality)",
    "AVI (MPEG4-XviD-Compatible)",
    "AVI (MPEG4-XviD-Best Quality)",
    "iPOD Video (320x240) MPEG4",
    "iPOD Video2 (640x480) MPEG4",
    "iPhone Video",
    "iPOD Nano (MP3)",
    "iPOD Mini (MP3)",
    "iPOD Shuffle (MP3)",
    "MPEG (Max Compatible)",
    "MPEG (Best Quality)",
    "WMV(WindowsMedia-Compatible)",
    "WMV(WindowsMedia-Best Quality)",
    "RM (RealONE/RealPlayer)",
    "QuickTime MOV",
    "FLV (Flash Live Video)",
    "Sony PSP (Normal)",
    "Sony PSP (Excellent Quality)",
    "Sony PSP (Minimal Size)",
    "Sony PSP (PSP AVC)",
    "Zune MPEG-4 Video",
    "Zune MPEG-4 AVC",
    "Zune WMV",
    "3GP (for Mobile)",
    "3G2 (for Mobile)",
    "WAVE Sound (WAV)",
    "MP3 Sound (MP3)",
    // Today's formats follow.
    "MP4 (H.264-AAC-Original Size)",
    "MP4 (H.264-AAC-1080p)",
    "MP4 (H.264-AAC-720p)",
    "WebM (VP9-Opus)",
    "MKV (H.265-AAC)",
    "MP4 (AV1-Opus)",
    "M4A Sound (AAC)",
    "FLAC Sound (FLAC)",
    "Opus Sound (Opus)",
    "Ogg Sound (Vorbis)",
    "MP3 (best, V0)",
};

// Laid out in two columns but read row by row: 4xm, 8bps, asv1, asv2. The order is not fully
// alphabetical, so sorting the table would break the comparison.
const QStringList kVideoCodecs = {
    "4xm",        "8bps",
    "asv1",       "asv2",
    "camtasia",   "cinepak",
    "cljr",       "cyuv",
    "dvvideo",    "ffv1",
    "ffvhuff",    "flic",
    "flv",        "h261",
    "h263",       "h263i",
    "h263p",      "h264",
    "huffyuv",    "idcinvideo",
    "indeo3",     "interplayvideo",
    "ljpeg",      "loco",
    "mdec",       "mjpeg",
    "mjpegb",     "pgm",
    "pgmyuv",     "png",
    "ppm",        "qdraw",
    "qpeg",       "qtrle",
    "rawvideo",   "roqvideo",
    "rpza",       "rv10",
    "rv20",       "smc",
    "snow",       "sp5x",
    "svq1",       "svq3",
    "theora",     "truemotion1",
    "ultimotion", "vc9",
    "vcr1",       "vmdvideo",
    "vp3",        "vqavideo",
    "wmv1",       "wmv2",
    "wmv3",       "wnv1",
    "xan_wc3",    "xl",
    "xvid",       "zlib",
    "mpeg1video", "mpeg2video",
    "mpeg4",      "mpegvideo",
    "msmpeg4",    "msmpeg4v1",
    "msmpeg4v2",  "msrle",
    "msvideo1",   "mszh",
    "pam",        "pbm",
};

// Also compared in order; sonicls, for one, comes well after sonic, so keep new entries in the
// position the filled list gives them.
const QStringList kAudioCodecs = {
    "ac3",
    "aac",
    "alac",
    "amr_nb",
    "mp2",
    "mp3",
    "mp3adu",
    "mp3on4",
    "mace3",
    "mace6",
    "interplay_dpcm",
    "pcm_alaw",
    "pcm_mulaw",
    "pcm_s16be",
    "pcm_s16le",
    "pcm_s8",
    "pcm_u16be",
    "pcm_u16le",
    "pcm_u8",
    "adpcm_4xm",
    "adpcm_adx",
    "adpcm_ct",
    "adpcm_ea",
    "adpcm_ima_dk3",
    "adpcm_ima_dk4",
    "adpcm_ima_qt",
    "adpcm_ima_smjpeg",
    "adpcm_ima_wav",
    "adpcm_ima_ws",
    "adpcm_ms",
    "adpcm_swf",
    "adpcm_xa",
    "real_144",
    "real_288",
    "roq_dpcm",
    "shorten",
    "sol_dpcm",
    "sonic",
    "wmav1",
    "wmav2",
    "ws_snd1",
    "xan_dpcm",
    "sonicls",
    "vmdaudio",
    "g726",
    "flac",
};

// Each item carries its dot because the custom format appends the extension as it stands: ".avi"
// gives clip.avi, while "avi" gives clipavi.
const QStringList kExtensions = {
    ".3g2",    ".3gp",  ".aif", ".aifc", ".aiff", ".au",   ".avi", ".snd", ".asf", ".cda",
    ".dvr-ms", ".dv",   ".flv", ".ivf",  ".mpg",  ".mpeg", ".m1v", ".mp2", ".mp3", ".mp4",
    ".mpe",    ".mpv2", ".m3u", ".mpa",  ".mid",  ".midi", ".mov", ".ogg", ".qt",  ".ra",
    ".rm",     ".ram",  ".rmi", ".swf",  ".wma",  ".wmv",  ".wm",  ".wav", ".wmz", ".wms",
};

TEST(FormatListsTest, NineListsInFillOrderWithTheirItems) {
    const QList<presets::FormatList> lists = presets::FillFormatLists();
    // The sequence is the fill order, not the controls' numbers: Combo4 comes before Combo3, and
    // Combo5 follows Combo8.
    const QList<QPair<Control, QStringList>> expected = {
        {Control::Combo1, kPresetNames},
        {Control::Combo2, kVideoCodecs},
        {Control::Combo4, kAudioCodecs},
        {Control::Combo3, {"216", "360", "512", "768", "1000", "1200", "1500"}},
        {Control::Combo7, {"30", "29.97", "25", "24", "11"}},
        {Control::Combo8,
         {"128x96", "176x144", "320x240", "352x288", "368x208", "640x480", "704x576", "800x600",
          "1024x768", "1408x1152"}},
        {Control::Combo5, {"48", "64", "80", "128", "192", "256", "384", "512"}},
        {Control::Combo6, {"8000", "22050", "44100", "48000"}},
        {Control::Combo9, kExtensions},
    };
    // Stops the test on a size mismatch, since the loop runs over lists and uses the same index in
    // expected.
    ASSERT_EQ(lists.size(), expected.size());
    for (qsizetype i = 0; i < lists.size(); ++i) {
        // Names the control in a failure message, which would otherwise show only the differing
        // items.
        SCOPED_TRACE(presets::ControlName(expected[i].first).toStdString());
        EXPECT_EQ(lists[i].List, expected[i].first);
        EXPECT_EQ(lists[i].Items, expected[i].second);
    }
}

TEST(FormatListsTest, ListSizesAndUniqueExtensions) {
    // Counts the tables in this file, which guards against a slip made while editing them: 28
    // names stand above the comment in the preset table and 11 below it, 39 in all.
    EXPECT_EQ(kPresetNames.size(), 28 + 11);
    EXPECT_EQ(kVideoCodecs.size(), 72);
    EXPECT_EQ(kAudioCodecs.size(), 46);
    EXPECT_EQ(kExtensions.size(), 40);
    // A set drops duplicates, so 40 here as well as above means no extension is listed twice.
    EXPECT_EQ(QSet<QString>(kExtensions.begin(), kExtensions.end()).size(), 40);
}

// The terminal front end lists the presets through this function.
TEST(FormatListsTest, ListedPresetNamesAreThePresetList) {
    // Same table as for Combo1, so both ways of listing the presets must agree in names and order.
    EXPECT_EQ(presets::ListedPresetNames(), kPresetNames);
}

}  // namespace
