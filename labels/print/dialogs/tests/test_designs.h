// Label designs for the dialogs' tests, and labels rendered by the real
// renderer to compare with: a design with a counter and a merge record
// (kept from disc to disc through the advanced copies), and a template whose
// fields come from a merge-field file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace dialogtest {

// A ".jvd" design: the counter "Disc ???" at `counter` and, when
// `mergeData` is given, merge field 1 of that file (named relative to the
// design) at stored record number `recordNumber`.
std::string counterMergeDesign(std::int32_t counter, std::int32_t recordNumber,
                               const std::u16string& mergeData = {});

// A ".jve" template: merge fields 1 and 2 of the command line's merge-field
// file (record `recordNumber` + 1) and the counter "No. ??" at `counter`.
std::string templateDesign(std::int32_t counter, std::int32_t recordNumber = 0);

// Writes `bytes` to `path` (creating its folder).
std::filesystem::path writeFile(const std::filesystem::path& path, const std::string& bytes);

// The label the renderer draws for `design` (written to a scratch folder of
// its own with `beside` copied next to it), as BMP bytes; empty on failure.
std::string referenceLabel(const std::string& design, const std::string& name,
                           const std::filesystem::path& beside = {},
                           const std::filesystem::path& mergeFile = {});

}  // namespace dialogtest
