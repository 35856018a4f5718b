// Forgetting a folder of programs: what an installation registered for the
// programs of one folder goes when that folder is uninstalled, and nothing
// else. A text value "names" the folder when it is the folder or a path
// inside it ("/opt/x/lib/Prog" is inside "/opt/x/lib", "/opt/x/library" is
// not).
#pragma once

#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace plat::regtext {

// Under `root`: deletes every text value that names `folder` (an absolute
// path; a trailing slash is ignored); a key whose default value named it
// goes whole once no subkey is left below it (its other values described
// that program); a key left with neither values nor subkeys by these
// deletions goes too. Keys and values that never named the folder stay.
// `removed` gets the path of each value deleted ("KEY\NAME", "(default)" for
// the default value). False when the store failed (what was deleted stays
// deleted) or `folder` is not absolute.
bool forgetFolder(RegRoot root, const std::string& folder, std::vector<std::string>* removed,
                  std::string* error);

}  // namespace plat::regtext
