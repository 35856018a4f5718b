// The printer library as the print run calls it (see printer_library.h).
#include "labels/print/client/printer_library.h"

#include <array>

#include "devices/printlib/label_image.h"
#include "devices/printlib/printer_bindings.h"
#include "devices/printlib/printlib.h"
#include "platform/core/text.h"

namespace labels {
namespace {

// A zeroed buffer of `Units` UTF-16 units holding at most Units - 1 of `text`.
template <std::size_t Units>
std::array<char16_t, Units> wideBuffer(const std::string& text) {
  // The zero fill also ends the string: with 128 units and at most 127 copied, the last one stays
  // 0.
  std::array<char16_t, Units> buffer{};
  const std::u16string wide = plat::utf8ToUtf16(text);
  const std::u16string_view cut = plat::cutUtf16(wide, Units - 1);
  std::copy(cut.begin(), cut.end(), buffer.begin());
  return buffer;
}

}  // namespace

PrinterLibrary::PrinterLibrary(Sink sink, QObject* parent)
    : QObject(parent), sink_(std::move(sink)) {}

PrinterLibrary::~PrinterLibrary() {
  // Forget comes before the cancels, so that ending prints no longer call back into an object
  // being destroyed. Messages already queued are dropped by Qt together with their receiver.
  ZR_Prns_Forget(this);
  for (const int session : running_) ZR_Prns_Cancel(session);
}

int PrinterLibrary::print(const std::string& device, const std::filesystem::path& bitmap,
                          int quality) {
  const auto name = wideBuffer<128>(device);
  const auto path = wideBuffer<260>(bitmap.string());
  const int session =
      ZR_Prns_Print(name.data(), path.data(), quality, this, &PrinterLibrary::PrintCallback);
  // A negative result started nothing and is not kept. Even an end message that comes before this
  // line cannot be missed: its erase is queued and runs only when the owner's thread returns to
  // its event loop. running_ has no lock, so print and cancel belong on that thread.
  if (session >= 0) running_.insert(session);
  return session;
}

void PrinterLibrary::cancel(int session) {
  // Unknown or ended sessions are ignored. The session stays in running_ until its end message
  // arrives, which the sink still gets.
  if (running_.count(session)) ZR_Prns_Cancel(session);
}

int PrinterLibrary::printerType(const std::string& device) {
  const auto name = wideBuffer<128>(device);
  return ZR_Prns_GetPrinterType(name.data());
}

std::string PrinterLibrary::printerProblem(const std::string& device) {
  return plib::printerProblem(device);
}

std::string PrinterLibrary::labelProblem(const std::filesystem::path& bitmap,
                                         std::stop_token stop) {
  std::string why;
  return plib::readLabelBitmap(bitmap, &why, std::move(stop)).isNull() ? why : std::string();
}

// On the library's thread: the message is queued for the owner's thread.
int PrinterLibrary::PrintCallback(void* context, int session, int message, int value) {
  auto* self = static_cast<PrinterLibrary*>(context);
  QMetaObject::invokeMethod(
      self,
      [self, session, message, value] {
        // Erased before the sink is called, so a cancel of this session from within the sink does
        // nothing.
        if (message == ZR_PRN_MSG_END) self->running_.erase(session);
        self->sink_(session, message, value);
      },
      Qt::QueuedConnection);
  return 1;
}

}  // namespace labels
