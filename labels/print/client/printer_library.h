// The printer library as the label-printing programs call it: ZR_Prns_Print with the
// device and bitmap in the library's UTF-16 buffers, and its messages, which
// come on the library's own thread, handed to the main thread one by one in
// the order they came. Once this object is gone no message reaches anyone,
// and the prints it started that still run are canceled: their threads stop
// work (a label picture being read among it), so a closing program leaves
// none at work.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <set>
#include <stop_token>
#include <string>

namespace labels {

class PrinterLibrary : public QObject {
  Q_OBJECT
 public:
  using Sink = std::function<void(int session, int message, int value)>;

  // `sink` is called on the thread that owns this object.
  explicit PrinterLibrary(Sink sink, QObject* parent = nullptr);
  ~PrinterLibrary() override;

  // ZR_Prns_Print: the device name (at most 127 UTF-16 units), the bitmap
  // path (at most 259), the quality; a session number or a negative result.
  int print(const std::string& device, const std::filesystem::path& bitmap, int quality);
  // ZR_Prns_Cancel for a print of this owner that still runs.
  void cancel(int session);
  // ZR_Prns_GetPrinterType: it may wait for a print system, so never on
  // the main thread.
  static int printerType(const std::string& device);
  // Why the library cannot print on `device` as it is named now (a
  // printers.ini binding to a CUPS queue that does not exist, no CUPS
  // scheduler); empty when it can. It may wait for a print system: never on
  // the main thread.
  static std::string printerProblem(const std::string& device);
  // Why the library cannot print `bitmap` (it does not decode, has more
  // scans than the picture reader takes, or is too large); empty when it
  // can. It reads the whole picture: never on the main thread. A read that
  // `stop` ends early is a problem too (the picture reader's "stopped").
  static std::string labelProblem(const std::filesystem::path& bitmap, std::stop_token stop = {});

 private:
  static int PrintCallback(void* context, int session, int message, int value);

  Sink sink_;
  std::set<int> running_;  // sessions started here whose end has not come
};

}  // namespace labels
