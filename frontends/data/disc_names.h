// Names of entries on a data disc: fitting a source name to the disc's file
// system, and renumbering a name that clashes with another in its folder.
//
// Lengths count UTF-16 units. Capitals are the simple one-to-one upper-casing
// of each UTF-16 unit, so a name keeps its length. No characters are changed
// or refused here: the burner makes names legal for each file system.
#pragma once

#include <QString>
#include <optional>

#include "frontends/common/source_folder.h"

namespace compilation {

// The disc's file system, in the order the wizard offers them.
enum class FileSystem { Iso9660 = 0, Joliet = 1, Udf = 2 };

// A name as it goes on the disc, and the key it is compared by for clashes.
struct DiscName {
  QString name;
  QString key;
  bool operator==(const DiscName&) const = default;
};

using frontends::capitals;
using frontends::extensionOf;

// ISO 9660: at most 31 characters (longer names become their start, "~1." and
// the extension), in capitals; an extension over 29 characters is refused.
// Joliet: at most 64 characters the same way, case kept; an extension over 64
// characters (over 61 for a long name) is refused. UDF: unchanged.
std::optional<DiscName> fitFileSystemName(const QString& name, FileSystem fileSystem);

// The name renumbered with `number` so that its length stays the same
// ("FILE9.TXT" and 10 give "FIL10.TXT", "LONGNA~1.TXT" and 2 "LONGNA~2.TXT");
// nothing when the name cannot be renumbered (its base does not end in a digit
// and it holds no "__").
std::optional<DiscName> renameOnClash(const QString& name, int number);

}  // namespace compilation
