/*
 * Builds the drop-down lists' items, each list paired with the control it belongs to. The fixed
 * lists are blank-separated literals split anew on each call, while Combo1's names come from the
 * preset catalogue.
 */
#include "presets/format_lists.h"

#include "presets/preset_catalogue.h"

namespace presets {
namespace {

// The items of one list, separated by single blanks (no item holds a blank).
QStringList Items(const char* blankSeparated) {
    // split keeps empty parts by default, so a doubled, leading or trailing blank in a literal
    // would put an empty item in the list.
    return QString::fromLatin1(blankSeparated).split(u' ');
}

// The first sixty run alphabetically; the last twelve follow out of order.
QStringList VideoCodecs() {
    // Adjacent literals join with nothing between them, so each piece but the last ends in a
    // blank; without it "h263" and "h263i" would merge into one item.
    return Items(
        "4xm 8bps asv1 asv2 camtasia cinepak cljr cyuv dvvideo ffv1 ffvhuff flic flv h261 h263 "
        "h263i h263p h264 huffyuv idcinvideo indeo3 interplayvideo ljpeg loco mdec mjpeg mjpegb "
        "pgm pgmyuv png ppm qdraw qpeg qtrle rawvideo roqvideo rpza rv10 rv20 smc snow sp5x svq1 "
        "svq3 theora truemotion1 ultimotion vc9 vcr1 vmdvideo vp3 vqavideo wmv1 wmv2 wmv3 wnv1 "
        "xan_wc3 xl xvid zlib "
        "mpeg1video mpeg2video mpeg4 mpegvideo msmpeg4 msmpeg4v1 msmpeg4v2 msrle msvideo1 mszh "
        "pam pbm");
}

QStringList AudioCodecs() {
    return Items(
        "ac3 aac alac amr_nb mp2 mp3 mp3adu mp3on4 mace3 mace6 interplay_dpcm pcm_alaw pcm_mulaw "
        "pcm_s16be pcm_s16le pcm_s8 pcm_u16be pcm_u16le pcm_u8 adpcm_4xm adpcm_adx adpcm_ct "
        "adpcm_ea adpcm_ima_dk3 adpcm_ima_dk4 adpcm_ima_qt adpcm_ima_smjpeg adpcm_ima_wav "
        "adpcm_ima_ws adpcm_ms adpcm_swf adpcm_xa real_144 real_288 roq_dpcm shorten sol_dpcm "
        "sonic wmav1 wmav2 ws_snd1 xan_dpcm sonicls vmdaudio g726 flac");
}

// The items keep their leading dot because PresetDestination appends Combo9's text to the file
// title unchanged.
QStringList Extensions() {
    return Items(
        ".3g2 .3gp .aif .aifc .aiff .au .avi .snd .asf .cda .dvr-ms .dv .flv .ivf .mpg .mpeg .m1v "
        ".mp2 .mp3 .mp4 .mpe .mpv2 .m3u .mpa .mid .midi .mov .ogg .qt .ra .rm .ram .rmi .swf .wma "
        ".wmv .wm .wav .wmz .wms");
}

}  // namespace

// The sequence here is the fill order, not that of the enumeration: Combo4 comes before Combo3, so
// a list should be found by its Control, not by its position.
QList<FormatList> FillFormatLists() {
    return {
        {Control::Combo1, ListedPresetNames()},
        {Control::Combo2, VideoCodecs()},
        {Control::Combo4, AudioCodecs()},
        {Control::Combo3, Items("216 360 512 768 1000 1200 1500")},
        {Control::Combo7, Items("30 29.97 25 24 11")},
        {Control::Combo8,
         Items(
             "128x96 176x144 320x240 352x288 368x208 640x480 704x576 800x600 1024x768 1408x1152")},
        {Control::Combo5, Items("48 64 80 128 192 256 384 512")},
        {Control::Combo6, Items("8000 22050 44100 48000")},
        {Control::Combo9, Extensions()},
    };
}

}  // namespace presets
