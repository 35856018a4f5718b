// The print run's ports in the print-label program: the robots manager
// started through the owner, the printer library, the label renderer on a
// worker thread, the frame's tray and drive watches, the user log and the
// program's diagnostic log "Fennic.log".
#pragma once

#include "labels/print/client/printer_library.h"
#include "labels/print/client/render_worker.h"
#include "labels/print/run/run_ports.h"

namespace fennic {

class FennicApp;

class OwnerPorts : public RunPorts {
 public:
  explicit OwnerPorts(FennicApp& app);

  bool robotCommand(const std::string& verb, const std::string& target) override;
  int print(const std::string& device, const std::filesystem::path& bitmap, int quality) override;
  void cancelPrint(int session) override;
  void render(const std::filesystem::path& design, const std::filesystem::path& mergeFieldFile,
              RenderDone done) override;
  void renderIn(const std::filesystem::path& workingFolder, const std::filesystem::path& design,
                const std::filesystem::path& mergeFieldFile, RenderDone done) override;
  bool startTrayWatch(int driveCommand, const std::string& device) override;
  void setDriveWatchOff(char letter, bool off) override;
  void userLog(const std::string& text) override;
  void diagLog(const std::string& text) override;

 private:
  FennicApp& app_;
  labels::PrinterLibrary printer_;
  labels::RenderWorker renderer_;
};

}  // namespace fennic
