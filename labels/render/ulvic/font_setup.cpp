// The label renderer's own font configuration (see font_setup.h).
#include "labels/render/ulvic/font_setup.h"

#include <fontconfig/fontconfig.h>

namespace ulvic {

bool useOwnFontConfig(const std::filesystem::path& file) {
  FcConfig* config = FcConfigCreate();
  if (!config) return false;
  const bool ready =
      FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) &&
      FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
  // The current configuration holds a reference of its own.
  FcConfigDestroy(config);
  return ready;
}

}  // namespace ulvic
