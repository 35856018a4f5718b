// The audio file readers of the track list: each recognises one container or
// tag format and reports, for one file, its play length in whole seconds,
// its title and its artist. They read headers and tags only and never decode
// sound; where a format carries no length (ID3v2, ID3v1, APE and bare MPEG
// audio), the length comes from the MPEG frame headers (mp3_stream.h).
//
// Every reader opens regular files only, checks every size it reads from
// the file against the file's end and the object it lies in, and reads at
// most 64 KiB of any one title or artist, so a corrupt or hostile file can
// neither overrun a buffer nor hold a reader: it is answered as far as it
// can be read. Texts are decoded as the format says (ID3v2's encoding byte;
// Windows-1252 for ID3v2 encoding 0 and ID3v1) and kept as tag_text.h says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace audioreaders {

// One file's answer, handed to each reader in turn.
struct AudioFileInfo {
  // Written by ReadWavInfo alone: true when the file cannot be opened or is
  // no RIFF/WAVE file; false once its format was read, so that a false
  // answer then means a WAVE file of a format the track list does not take.
  bool bNotWave = false;
  std::u16string szTitle;   // at most 63 units; empty when none was found
  std::u16string szArtist;
  std::int32_t nSeconds = 0;
};

// True when the file begins with "ID3" (versions 2.2 to 2.4 read; other
// versions answer with the length alone): TT2/TIT2 and TP1/TPE1.
bool ReadId3v2Info(const std::filesystem::path& path, AudioFileInfo& info);
// True when the last 128 bytes begin with "TAG" (also with a length of 0).
bool ReadId3v1Info(const std::filesystem::path& path, AudioFileInfo& info);
// True when the file begins with the ASF header object: the play duration of
// the file properties (preroll included) and the content description's title
// and author.
bool ReadWmaInfo(const std::filesystem::path& path, AudioFileInfo& info);
// True when the last 32 bytes are an APE tag footer: its TITLE and ARTIST.
bool ReadApeInfo(const std::filesystem::path& path, AudioFileInfo& info);
// True for a RIFF/WAVE file of 44100 samples per second and 16 bits per
// sample (any number of channels above 0); its title is the file name up to
// its first dot, its length counted from its sound data. `why` (when given)
// says why a RIFF/WAVE file is not taken.
bool ReadWavInfo(const std::filesystem::path& path, AudioFileInfo& info, std::string* why = nullptr);
// True when an MPEG audio frame header stands in the first 256 bytes and the
// file plays for at least a second; the length only. Zero bytes in front of
// the sound (up to 64 KiB of them) are padding: the 256 bytes are counted
// after them.
bool ReadMp3Info(const std::filesystem::path& path, AudioFileInfo& info);

// What ReadMp3Info found: no frame header where it looks (or no frames
// after it), frames that play for less than a second, or a second or more
// (`info` then holds the length).
enum class MpegSound { None, UnderASecond, Playing };
MpegSound FindMp3Sound(const std::filesystem::path& path, AudioFileInfo& info);

}  // namespace audioreaders
