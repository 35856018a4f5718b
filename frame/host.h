// The host contract: what the frame reads, calls and enables on a program's
// main form. Every GUI program that carries the frame implements it on its
// main form (TfrmMain). Timers of the main form appear here as "start..."
// calls: the frame enables the timer, the host's handler does the work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class QWidget;

namespace frame {

class FrameHost {
 public:
  virtual ~FrameHost() = default;

  // The main form's caption: the device of "LogInfo" records and the tail of
  // the about form's caption.
  virtual std::string caption() const = 0;
  // Language section and the program's own language file (set at start).
  virtual std::string languageSection() const = 0;
  virtual std::filesystem::path ownLanguageFile() const = 0;

  // tmrMessage: a record was queued; the handler takes queued messages in
  // order from Frame::takeMessage().
  virtual void startMessageTimer() = 0;
  // tmrOvlabelerNoFileIn: a label-file message carried no file.
  virtual void startOvlabelerNoFileIn() = 0;
  // A disc was detected in a drive of an online robot (main thread).
  virtual void OnDiscReady(char driveLetter, bool arrived) = 0;
  // The robots manager ended (a "Terminate" record): close the main form.
  virtual void Close() = 0;

  // cbxAutoloaders: the display names of the online robots.
  virtual void setAutoloaderNames(const std::vector<std::string>& names) = 0;
  virtual int autoloaderIndex() const = 0;
  virtual void selectAutoloaderIndex(int index) = 0;
  virtual void enableAutoloaders(bool enabled) = 0;
  // lblModel shown (with its saved caption) or hidden by the scan.
  virtual void showModelLabel(bool visible) = 0;
  // tmrAutoloadersChange and tmrAutoloaderOffline.
  virtual void startAutoloadersChange() = 0;
  virtual void startAutoloaderOffline() = 0;

  // txtType caption and writer count of the selected robot (tray watch).
  virtual std::string typeCaption() const = 0;
  virtual int selectedWriterCount() const = 0;
  // tmrOpenTrayReport: a tray the host waited for was opened.
  virtual void startOpenTrayReport() = 0;

  // Hook before a received message is routed (the queue manager brings its
  // window forward on kind 1002); nothing by default.
  virtual void messageArriving(std::uint32_t /*kind*/, std::size_t /*bytes*/) {}

  // The main window, as parent of forms the frame shows; none by default.
  virtual QWidget* mainWindow() const { return nullptr; }
};

}  // namespace frame
