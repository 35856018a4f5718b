// The files the label renderer writes beside a design, and its command line,
// named in one place for the renderer and for every program that starts it.
//
//  - The advanced copy: the design's full path followed by "~". It carries
//    the next counter values and merge record; a caller that renders it next
//    gets the next label of a run.
//  - The rendered label: the design's path without the extension of its
//    file name, followed by "~.bmp" (".../a.jvd" gives ".../a~.bmp"; a name
//    without an extension keeps its whole name, and dots in folder names are
//    never taken for an extension). A 1417 x 1417 pixel, 24-bit BMP.
//  - The notes: what the rendering left out of the label (a picture that is
//    missing, does not decode or is too large; merge fields whose record is
//    not found), one line each, beside the label with ".txt" for ".bmp"
//    (".../a~.txt"). Written before the label, and only when something was
//    left out, so a caller that finds the label finds its notes.
//  - While writing, each output lives under its final name followed by
//    ".<process id>.tmp" and is renamed into place when whole, so a reader
//    never sees a part of it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace labels {

std::filesystem::path advancedCopyPath(const std::filesystem::path& design);
std::filesystem::path renderedBitmapPath(const std::filesystem::path& design);
std::filesystem::path renderNotesPath(const std::filesystem::path& design);
// The notes of the last rendering of `design`, read and removed (none when
// it left nothing out).
std::vector<std::string> takeRenderNotes(const std::filesystem::path& design);
// Puts the advanced copy in the design's place in one rename, so the design
// is either the old one or the advanced one, never a part of either. False,
// with `why`, when the renderer left no advanced copy or the rename failed.
bool takeAdvancedCopy(const std::filesystem::path& design, std::string* why = nullptr);
// Where the process `pid` writes `output` before renaming it into place.
std::filesystem::path outputTemporaryPath(const std::filesystem::path& output, pid_t pid);

// The renderer's arguments: "--Source=<design>" and, when a merge-field file
// is given, "--LOADMERFILD=<file>".
std::vector<std::string> renderArguments(const std::filesystem::path& design,
                                         const std::filesystem::path& mergeFieldFile = {});

// The renderer's exit status: 0 when the label was written, otherwise why not.
enum RenderExit : int {
  kRenderOk = 0,
  kRenderNoSource = 1,    // no design named
  kRenderCannotOpen = 2,  // the design does not open
  kRenderRefused = 3,     // newer than the renderer, or not whole
  kRenderNotWritten = 4,  // an output could not be written
};
// A short sentence for a log line.
std::string describeRenderExit(int exitCode);

}  // namespace labels
