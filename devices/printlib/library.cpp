// The printer library's entry points: each print or query goes to the CUPS
// queue printers.ini binds the device to, else to the simulated world when
// it has the device, else to the CUPS queue of that name.
#include <string>
#include <system_error>

#include "devices/printlib/backends.h"
#include "devices/printlib/printer_bindings.h"
#include "devices/printlib/printlib.h"
#include "devices/printlib/sessions.h"
#include "platform/core/text.h"

namespace {

// A zero-terminated UTF-16 text as UTF-8, cut at 1024 units.
std::string utf8Of(const char16_t* text) {
  if (!text) return {};
  std::size_t length = 0;
  while (length < 1024 && text[length]) ++length;
  return plat::utf16ToUtf8(std::u16string_view(text, length));
}

}  // namespace

int ZR_Prns_Print(const char16_t* device, const char16_t* bitmap, int quality, void* context,
                  ZR_PrnCallback callback) {
  plib::PrintRequest request;
  request.device = plat::trim(utf8Of(device));
  request.bitmap = utf8Of(bitmap);
  request.quality = quality;
  if (request.device.empty()) return ZR_PRN_NOT_SUPPORTED;
  std::error_code ec;
  if (request.bitmap.empty() || !std::filesystem::is_regular_file(request.bitmap, ec))
    return ZR_PRN_FILE_ERROR;

  plib::Sessions& sessions = plib::Sessions::instance();
  int session = 0;
  const auto bound = plib::printerBinding(request.device);
  if (bound) {
    request.queue = bound->queue;
    request.mediaSource = bound->mediaSource;
  }
  std::optional<std::pair<sim::World, sim::PrintDevice>> found;
  if (!bound) found = plib::findSimDevice(request.device);
  if (found) {
    if (const int refused = plib::simPrintCheck(found->first, found->second)) return refused;
    // The library's work is limited in real time; the simulated printer's
    // own time is the world's, scaled like it (runSimPrint limits it so).
    session = sessions.start(
        context, callback, std::chrono::milliseconds(ZR_PRN_TIME_LIMIT_MS),
        [request, world = std::move(found->first), printer = std::move(found->second)](
            plib::Session& s) { plib::runSimPrint(s, world, printer, request); });
  } else {
    if (request.queue.empty()) request.queue = request.device;
    if (!plib::possibleCupsQueue(request.queue)) return ZR_PRN_NOT_SUPPORTED;
    // A real printer takes real time.
    session = sessions.start(context, callback, std::chrono::milliseconds(ZR_PRN_TIME_LIMIT_MS),
                             [request](plib::Session& s) { plib::runCupsPrint(s, request); });
  }
  sessions.publish(session);
  return session;
}

void ZR_Prns_Cancel(int session) { plib::Sessions::instance().cancel(session); }

int ZR_Prns_GetPrinterType(const char16_t* device) {
  const std::string name(plat::trim(utf8Of(device)));
  if (name.empty()) return ZR_PRN_TYPE_UNKNOWN;
  if (const auto bound = plib::printerBinding(name)) return plib::cupsPrinterType(bound->queue);
  if (const auto found = plib::findSimDevice(name)) return found->second.type;
  return plib::cupsPrinterType(name);
}

std::string plib::printerProblem(std::string_view device) {
  const std::string name(plat::trim(device));
  if (name.empty()) return "the printer has no name";
  if (const auto bound = plib::printerBinding(name)) {
    const std::string why = plib::cupsQueueProblem(bound->queue);
    if (why.empty()) return why;
    return "printers.ini binds the printer [" + name + "] to the CUPS queue [" + bound->queue +
           "]: " + why;
  }
  if (plib::findSimDevice(name)) return {};
  const std::string why = plib::cupsQueueProblem(name);
  return why.empty() ? why : "the printer [" + name + "] is no device: " + why;
}

int ZR_Prns_GetMessage(int session, char* text, int size) {
  std::string message;
  const int value = plib::Sessions::instance().endMessage(session, &message);
  if (text && size > 0) plat::copyToField(text, static_cast<std::size_t>(size), message);
  return value;
}

void ZR_Prns_Forget(void* context) { plib::Sessions::instance().forget(context); }
