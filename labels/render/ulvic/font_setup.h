// The label renderer's font configuration: one file of its own, read before
// the first text is measured.
#pragma once

#include <filesystem>

namespace ulvic {

// Makes `file` the font configuration of this process, and only it: left to
// itself, fontconfig would at its first use also parse every rule template
// it ships (dozens of files, for descriptions nothing here reads), which is a
// good part of a label's start. The fonts and rules are those of `file`
// either way. False (nothing changed) when the file cannot be loaded.
bool useOwnFontConfig(const std::filesystem::path& file);

}  // namespace ulvic
