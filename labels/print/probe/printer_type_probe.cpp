// The printer-type probe (see printer_type_probe.h).
#include "labels/print/probe/printer_type_probe.h"

#include <stdexcept>

#include "devices/printlib/printlib.h"
#include "platform/core/start_port.h"
#include "platform/core/text.h"

namespace labelprint {

int PrinterTypeProbe::libraryType(const std::string& device) {
  // The name as the library takes it: UTF-16, at most 259 units.
  std::u16string name(plat::cutUtf16(plat::utf8ToUtf16(device), 259));
  return ZR_Prns_GetPrinterType(name.c_str());
}

// The thread starts in the body, once every member is constructed, because run() uses the mutex
// and query_ from its first moment.
PrinterTypeProbe::PrinterTypeProbe(TypeQuery query, QObject* parent)
    : QObject(parent), query_(std::move(query)) {
  plat::ThreadStart started = plat::startThread([this] { run(); }, "the printer-type probe");
  if (!started.started()) throw std::runtime_error(started.error);
  thread_ = std::move(started.thread);
}

// A query in progress is not interrupted: run() looks at stop_ only in its wait, so the join lasts
// until that query returns.
PrinterTypeProbe::~PrinterTypeProbe() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// A new request replaces the lists of one not yet taken up, so two calls during a running query
// lead to one further query, with the latest lists.
void PrinterTypeProbe::arm(std::vector<std::string> printers, std::vector<std::string> writers,
                           bool writerOnlyRobot) {
  {
    std::lock_guard lock(mutex_);
    printers_ = std::move(printers);
    writers_ = std::move(writers);
    writerOnlyRobot_ = writerOnlyRobot;
    ++request_;
    armed_.store(true, std::memory_order_release);
  }
  wake_.notify_all();
}

// The first printer alone decides. Otherwise writers are asked until one gives a nonzero type: 0,
// 0, 4 gives 4, all zeros give 0, and an empty list keeps `previous`.
int PrinterTypeProbe::ask(const std::vector<std::string>& printers,
                          const std::vector<std::string>& writers, bool writerOnlyRobot,
                          int previous) const {
  if (!printers.empty()) return query_(printers.front());
  if (!writerOnlyRobot) return previous;
  int type = previous;
  for (const std::string& writer : writers) {
    type = query_(writer);
    if (type != 0) break;
  }
  return type;
}

void PrinterTypeProbe::run() {
  std::unique_lock lock(mutex_);
  unsigned answeredRequest = 0;
  for (;;) {
    // Comparing numbers catches a request made during a query, when nobody was waiting for the
    // notification.
    wake_.wait(lock, [&] { return stop_ || request_ != answeredRequest; });
    if (stop_) return;
    const unsigned request = request_;
    const auto printers = printers_;
    const auto writers = writers_;
    const bool writerOnly = writerOnlyRobot_;
    // Unlocked during the query so that arm() need not wait for the device; hence the copies
    // above.
    lock.unlock();
    const int type = ask(printers, writers, writerOnly, printerType());
    lock.lock();
    type_.store(type, std::memory_order_release);
    answeredRequest = request;
    if (request_ != request) continue;  // asked again meanwhile: answer the latest
    armed_.store(false, std::memory_order_release);
    // Queued, so `answered` is emitted in this object's thread and not here, where the mutex is
    // still held.
    QMetaObject::invokeMethod(
        this, [this, type] { emit answered(type); }, Qt::QueuedConnection);
  }
}

}  // namespace labelprint
