#pragma once
// The loudness tag of the formats whose metadata comes before the audio (MP3's ID3v2, WMA's ASF
// header, MP4's movie atoms, Ogg's Vorbis comments): the tag "LOUDNESS" (MP4: its description,
// the one free text its muxer keeps) is written at the file's start with a value of fixed width that says the file was not measured, and once the file is
// closed that value is overwritten in place, byte for byte, with the figures
// ("I=-23.0 LUFS LRA=6.4 LU TP=-1.2 dBTP M=-20.1 S=-21.5"). A file cut short by a kill keeps the
// first value; nothing else of the file moves.

#include "recording/AudioCtl.h"

#include <QByteArray>
#include <QString>

namespace LoudnessTag {
constexpr const char *Key = "LOUDNESS";
// The value written at the start, in ASCII.
QByteArray placeholder();
// The figures as the tag keeps them, as wide as the placeholder.
QByteArray value(const FileLoudness &loudness);
// Replaces the placeholder (found in the file's first bytes, in ASCII or, for ASF, UTF-16LE) with
// the figures; in an Ogg file, the checksum of the page that holds it is made again. False, with
// the file untouched, when there is no placeholder.
bool write(const QString &path, const FileLoudness &loudness);
}
