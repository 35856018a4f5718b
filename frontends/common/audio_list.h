// The audio list file (".audiocd") of the programs that burn audio CDs from
// the WAV files the disc grabber wrote: UTF-16LE with the byte-order mark
// FF FE, one line "AUDIOPATH=<full path>" ended by CR LF per WAV file
// "<folder>/<base>_<n>.wav" for n = 1, 2, ...; the list ends before the
// first n whose file cannot be opened for reading. The audio burner reads
// it; the file is replaced atomically.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace single {

// The WAV files of `base` in `folder`, n = 1, 2, ... up to the first that
// cannot be opened for reading.
std::vector<std::filesystem::path> grabbedWaves(const std::filesystem::path& folder,
                                                const std::string& base);

// The list's bytes for these WAV files.
std::string audioListBytes(const std::vector<std::filesystem::path>& waves);

// Writes the list of `base`'s WAV files in `folder` to `listPath`; the
// number of lines, or nothing when the file cannot be written.
std::optional<int> writeAudioList(const std::filesystem::path& listPath,
                                  const std::filesystem::path& folder, const std::string& base,
                                  std::string* error = nullptr);

}  // namespace single
