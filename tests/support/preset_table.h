/*
 * Supplies expected values for presets as compile-time data, one row each, to set beside what the
 * engine produces. Nothing is computed here, so a deliberate change to a preset in the engine has
 * to be typed into its row as well. The rows hold views of string literals, which live as long as
 * the program, so a row can be copied freely into a test parameter. PrintTo then labels a failing
 * row by its preset.
 */
#pragma once

#include <ostream>
#include <string_view>

// Every listed preset with its extension and the options the engine writes
// for it, between "-y" and the destination, in the engine's fixed order.
// Written out by hand from the catalogue's documentation, not derived from the
// code's own table, so that a slip in either shows.
namespace test_support {

// The name is what tells rows apart: several rows share both extension and options, such as the
// three with ".mp3" and "-acodec mp3".
struct PresetRow {
    // Holds blanks and punctuation, so it cannot serve unchanged as a GoogleTest parameter name,
    // which allows just letters, digits and underscores.
    std::string_view name;
    // Includes the dot. It does not follow from the codec: rows with "-vcodec mpeg4" end in .avi,
    // .mpg or .3g2.
    std::string_view extension;
    // One string whose words are parted by single blanks: "-acodec aac -ab 192" stands for four
    // arguments. Flags such as -deinterlace and -sameq take no value, so the words do not always
    // pair up. The ">" in "1920x1080>" belongs to the size value and is not a shell redirection.
    std::string_view options;
};

// Cases named by their preset in failure messages.
inline void PrintTo(const PresetRow& row, std::ostream* os) {
    *os << row.name;
}

// Being inline, the table is one object shared by the sources that include it. Where a row splits
// its options over two literals, the compiler joins them with nothing between, so the first must
// end in a blank: without it "-maxrate 1500 " and "-acodec" would become the single word
// "1500-acodec". Keep the options of a new row in the order the engine writes them, since a
// comparison of the text depends on it.
inline constexpr PresetRow kPresetRows[] = {
    {"AVI (MPEG4-DivX-Compatible)", ".avi",
     "-b 360 -r 29.97 -s 320x240 -vcodec mpeg4 -deinterlace -sameq -ab 48 -ar 22050 -ac 2"},
    {"AVI (MPEG4-DivX-Best Quality)", ".avi",
     "-b 360 -r 29.97 -s 320x240 -vcodec mpeg4 -deinterlace -sameq -ac 2"},
    {"AVI (MPEG4-XviD-Compatible)", ".avi",
     "-b 360 -r 29.97 -s 320x240 -vcodec xvid -deinterlace -sameq -ab 48 -ar 22050 -ac 2"},
    {"AVI (MPEG4-XviD-Best Quality)", ".avi",
     "-b 360 -r 29.97 -s 320x240 -vcodec xvid -deinterlace -sameq -ac 2"},
    {"iPOD Video (320x240) MPEG4", ".mpg",
     "-b 512 -s 320x240 -vcodec mpeg4 -aspect 4:3 -acodec aac -ab 64 -ar 44100 -ac 2"},
    {"iPOD Video2 (640x480) MPEG4", ".mpg",
     "-b 1200 -s 640x480 -vcodec mpeg4 -aspect 4:3 -acodec aac -ab 80 -ar 44100 -ac 2"},
    {"iPhone Video", ".mpg",
     "-b 1200 -s 320x240 -vcodec mpeg4 -aspect 4:3 -acodec aac -ab 80 -ar 44100 -ac 2"},
    {"iPOD Nano (MP3)", ".mp3", "-acodec mp3"},
    {"iPOD Mini (MP3)", ".mp3", "-acodec mp3"},
    {"iPOD Shuffle (MP3)", ".mp3", "-acodec mp3"},
    {"MPEG (Max Compatible)", ".mpg",
     "-r 29.97 -vcodec mpeg1video -deinterlace -sameq -ar 44100 -ac 2"},
    {"MPEG (Best Quality)", ".mpg", "-r 29.97 -vcodec mpeg1video -deinterlace -sameq -ac 2"},
    {"WMV(WindowsMedia-Compatible)", ".wmv", "-vcodec wmv2 -deinterlace -sameq -ar 44100 -ac 2"},
    {"WMV(WindowsMedia-Best Quality)", ".wmv", "-vcodec wmv2 -deinterlace -sameq -ac 2"},
    {"RM (RealONE/RealPlayer)", ".rm", "-vcodec rv20 -deinterlace -sameq -ar 44100 -ac 2"},
    {"QuickTime MOV", ".mov",
     "-b 360 -r 29.97 -s 320x240 -deinterlace -sameq -acodec aac -ab 48 -ar 44100 -ac 2"},
    {"FLV (Flash Live Video)", ".flv",
     "-b 360 -r 25 -s 352x288 -vcodec h263 -acodec mp3 -ab 64 -ar 22050 -ac 1"},
    {"Sony PSP (Normal)", ".avi",
     "-b 512 -r 29.97 -s 368x208 -vcodec xvid -acodec aac -ab 64 -ar 24000 -ac 2"},
    {"Sony PSP (Excellent Quality)", ".avi",
     "-b 768 -r 29.97 -s 368x208 -vcodec xvid -acodec aac -ab 64 -ar 24000 -ac 2"},
    {"Sony PSP (Minimal Size)", ".avi",
     "-b 216 -r 29.97 -s 160x112 -vcodec xvid -acodec aac -ab 64 -ar 24000 -ac 2"},
    {"Sony PSP (PSP AVC)", ".avi",
     "-b 400 -r 29.97 -s 368x208 -vcodec h264 -bufsize 128 -g 250 -qscale 25 -maxrate 1500 "
     "-acodec aac -ab 128 -ar 48000 -ac 2"},
    {"Zune MPEG-4 Video", ".avi",
     "-b 1500 -r 29.97 -s 320x240 -vcodec mpeg4 -acodec aac -ab 128 -ar 48000 -ac 2"},
    {"Zune MPEG-4 AVC", ".avi",
     "-b 1500 -r 29.97 -s 320x240 -vcodec h264 -bufsize 128 -g 250 -qscale 25 -maxrate 1500 "
     "-acodec aac -ab 64 -ar 48000 -ac 2"},
    {"Zune WMV", ".wmv",
     "-b 1500 -r 29.97 -s 320x240 -vcodec wmv2 -acodec mp3 -ab 128 -ar 48000 -ac 2"},
    {"3GP (for Mobile)", ".3gp",
     "-b 120 -r 11 -s 176x144 -vcodec h263 -bt 60 -acodec amr_nb -ab 48 -ar 8000 -ac 1"},
    {"3G2 (for Mobile)", ".3g2",
     "-b 120 -r 11 -s 176x144 -vcodec mpeg4 -bt 60 -acodec amr_nb -ab 48 -ar 8000 -ac 1"},
    {"WAVE Sound (WAV)", ".wav", "-f wav -acodec pcm_s16le -ab 128 -ar 41000 -ac 2"},
    {"MP3 Sound (MP3)", ".mp3", "-f mp3 -acodec mp3 -ab 128 -ar 44100 -ac 2"},
    {"MP4 (H.264-AAC-Original Size)", ".mp4", "-vcodec libx264 -qscale 21 -acodec aac -ab 160"},
    {"MP4 (H.264-AAC-1080p)", ".mp4",
     "-s 1920x1080> -vcodec libx264 -qscale 21 -acodec aac -ab 160"},
    {"MP4 (H.264-AAC-720p)", ".mp4", "-s 1280x720> -vcodec libx264 -qscale 21 -acodec aac -ab 160"},
    {"WebM (VP9-Opus)", ".webm", "-vcodec libvpx-vp9 -qscale 32 -acodec libopus -ab 128"},
    {"MKV (H.265-AAC)", ".mkv", "-vcodec libx265 -qscale 26 -acodec aac -ab 160"},
    {"MP4 (AV1-Opus)", ".mp4", "-vcodec libsvtav1 -qscale 35 -acodec libopus -ab 128"},
    {"M4A Sound (AAC)", ".m4a", "-acodec aac -ab 192"},
    {"FLAC Sound (FLAC)", ".flac", "-acodec flac"},
    {"Opus Sound (Opus)", ".opus", "-acodec libopus -ab 160"},
    {"Ogg Sound (Vorbis)", ".ogg", "-qscale 6 -acodec libvorbis"},
    {"MP3 (best, V0)", ".mp3", "-qscale 0 -acodec mp3"},
    {"WMA", ".wma", "-acodec mp3 -ab 128 -ar 48000 -ac 2"},
};

}  // namespace test_support
