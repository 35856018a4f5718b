// The image burner's option tokens; see image_options.h.
#include "tools/corvath/image_options.h"

namespace corvath {

// Walks the action from slash to slash, each known token adjusting the defaults, so the flags add
// up and a repeated token changes nothing more.
ImageOptions parseImageOptions(std::string_view action) {
  ImageOptions options;
  while (true) {
    const std::size_t slash = action.find('/');
    const std::string_view token = action.substr(0, slash);
    if (token == "EMULATE") {
      options.testWrite = true;
      options.realWrite = false;
    } else if (token == "EMULATEBURN") {
      // Leaves realWrite alone, so "EMULATE/EMULATEBURN" keeps the real write off in either order.
      options.testWrite = true;
    } else if (token == "VERIFY") {
      options.verify = true;
    }
    // The last token has no slash after it and is compared before the loop ends.
    if (slash == std::string_view::npos) break;
    action.remove_prefix(slash + 1);
  }
  return options;
}

}  // namespace corvath
