// Printers bound to CUPS queues (see printer_bindings.h).
#include "devices/printlib/printer_bindings.h"

#include "platform/core/files.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace plib {

// Section names are compared trimmed and without regard to case, and the first match decides. If
// its Queue is empty the device counts as unbound, so callers go on to the simulated devices and
// then the CUPS queues.
std::optional<PrinterBinding> printerBinding(std::string_view device) {
  const std::string_view name = plat::trim(device);
  if (name.empty()) return std::nullopt;
  const plat::IniFile ini = plat::IniFile::load(plat::configFolder() / "printers.ini");
  for (const std::string& section : ini.sections()) {
    if (!plat::equalsNoCase(plat::trim(section), name)) continue;
    PrinterBinding binding{ini.get(section, "Queue"), ini.get(section, "MediaSource")};
    if (binding.queue.empty()) return std::nullopt;
    return binding;
  }
  return std::nullopt;
}

}  // namespace plib
