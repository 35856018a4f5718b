// Discs with real contents for the road tests of the programs that read
// discs: data discs whose track is an ISO image genisoimage made from a
// small tree, and audio CDs whose tracks hold a known pattern.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/sim/world.h"

namespace testenv {

// An ISO 9660 image with Joliet and Rock Ridge of `tree`, labelled `label`.
std::string isoImageOf(const std::filesystem::path& tree, const std::string& label);
// A small tree of a few files and a folder under `folder` (made), whose
// contents differ by `seed`; returns `folder`.
std::filesystem::path smallTree(const std::filesystem::path& folder, int seed);

// Puts a recorded disc of `type` ("dvd-r", "cd-r") on top of input bin 1
// holding `iso` as its one data track, with `label` as its volume label.
void addDataDisc(const sim::World& world, const std::string& type, const std::string& label,
                 const std::string& iso);
// Puts an audio CD of `tracks` tracks (`sectors` each) on top of input bin 1.
void addAudioDisc(const sim::World& world, int tracks, std::uint32_t sectors = 75);
// The bytes of the audio pattern of track `n` (1-based) of such a disc.
std::string audioTrackBytes(int n, std::uint32_t sectors = 75);

// The whole file (empty when it cannot be read).
std::string fileBytes(const std::filesystem::path& path);

// The track files' bytes of each disc of `type` (a velmora-sim name) in
// `place`, disc by disc in stack order, track by track.
std::vector<std::vector<std::string>> trackBytesOf(const sim::World& world, const sim::Place& place,
                                                   const std::string& type);

}  // namespace testenv
