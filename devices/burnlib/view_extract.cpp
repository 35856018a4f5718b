// Extraction of a written data track into the drive's view folder.
#include "devices/burnlib/view.h"

namespace burn {

void refreshView(const std::filesystem::path& trackFile, const std::filesystem::path& viewFolder) {
  clearView(viewFolder);
  (void)trackFile;
}

}  // namespace burn
