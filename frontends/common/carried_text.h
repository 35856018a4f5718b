// What a job file line can carry of a path or a name on the disc.
//
// A DATA line is the disc path, '<' and the source path; the job file's lines
// end at CR or LF, the data burner splits disc paths at '/' and '\', and the
// suite's line formats use '|' between fields. Names and paths holding such
// characters are refused before they reach a job file, never cut.
#pragma once

#include <QString>

namespace frontends {

// A full source path: no control character, '<' or '|'.
bool jobFileCanCarryPath(const QString& path);
// A name on the disc: as a path, no '/' or '\' either, and neither "." nor
// ".." (a place that would climb out of its folder).
bool jobFileCanCarryName(const QString& name);

}  // namespace frontends
