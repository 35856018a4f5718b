// DVD-Video content for tests, made and read back by outside programs: a
// VIDEO_TS folder authored by dvdauthor from a short MPEG-2 stream that
// ffmpeg generates, and a DVD-Video image (or disc track) mirrored back into
// files by dvdbackup.
#pragma once

#include <filesystem>
#include <string>

namespace testenv {

// Authors a DVD-Video of one title (`seconds` long) under `folder`, which
// then holds VIDEO_TS; returns `folder`. The test fails when a program does.
std::filesystem::path authorDvdVideo(const std::filesystem::path& folder, int seconds = 2);

// Mirrors the DVD-Video of `image` (an image file) into `into` with
// dvdbackup; returns the VIDEO_TS folder it wrote (empty when it failed,
// with the test failed).
std::filesystem::path mirrorDvdVideo(const std::filesystem::path& image,
                                     const std::filesystem::path& into);

// The titles lsdvd lists for `image` ("Title: 01, Length: ..." lines), one
// per line.
std::string dvdTitles(const std::filesystem::path& image);

}  // namespace testenv
