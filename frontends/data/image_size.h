// The size of the image the burner builds for a compilation: the burning
// library lays out the same tree (the names on the disc, the file sizes, the
// file system) without reading a byte of the files, so the size counts the
// file system's own structures (descriptors, path tables, directories, UDF
// file entries) as well as the file data.
#pragma once

#include <cstdint>
#include <optional>

#include "frontends/data/compilation.h"

namespace compilation {

// Sectors of 2048 bytes; nothing when the layout fails (its message is not
// needed here: the burner reports it when the job runs).
std::optional<std::uint64_t> measureImageSectors(const Compilation& compilation);

// The disc's size in KB as the ruler, the size bar and the total text show
// it: the measured image (what the disc must hold) when known, else the file
// data alone (each file in whole sectors).
std::uint64_t discKbToShow(const Compilation& compilation);

}  // namespace compilation
