// PrinterTypeProbe: asks the printer library, away from the main thread,
// which printer type the chosen robot's devices have (type 1: print once the
// disc shows in the printer's drive; type 4: print right after the robot's
// load). Every label-printing program carries one; the query may wait for a
// printer system, so it never runs on the main thread.
//
// The host arms the probe with the robot's printers and writers; the probe's
// thread asks the first printer, or, for a "Writer only" robot without
// printers, each writer until one answers with a type other than 0. It
// stores the answer before it clears the request, and tells the host on the
// host's thread (answered). A request made while one is pending merges with
// it: the answer the host then gets is for the latest devices.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace labelprint {

class PrinterTypeProbe : public QObject {
  Q_OBJECT
 public:
  // The printer library's query for one device name.
  using TypeQuery = std::function<int(const std::string& device)>;
  static int libraryType(const std::string& device);

  explicit PrinterTypeProbe(TypeQuery query = &PrinterTypeProbe::libraryType,
                            QObject* parent = nullptr);
  // Stops the thread; a query that runs is waited for (the library bounds it).
  ~PrinterTypeProbe() override;

  // bWriterOnlyRobot, the devices, and bProbeArmed.
  void arm(std::vector<std::string> printers, std::vector<std::string> writers,
           bool writerOnlyRobot);
  // bProbeArmed: a request has not been answered yet.
  bool armed() const { return armed_.load(std::memory_order_acquire); }
  // nPrinterType: the latest answer (0 until the first), also while the next
  // request is pending.
  int printerType() const { return type_.load(std::memory_order_acquire); }

 signals:
  // A request was answered (the host's tmrGetPrinterTypeThread).
  void answered(int printerType);

 private:
  void run();
  int ask(const std::vector<std::string>& printers, const std::vector<std::string>& writers,
          bool writerOnlyRobot, int previous) const;

  TypeQuery query_;
  std::atomic<bool> armed_{false};
  std::atomic<int> type_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  unsigned request_ = 0;  // counts the requests
  std::vector<std::string> printers_;
  std::vector<std::string> writers_;
  bool writerOnlyRobot_ = false;
  std::thread thread_;
};

}  // namespace labelprint
