// What the print run asks of the world around it: the robots manager, the
// printer library, the label renderer, the frame's tray and drive watches
// and the logs. The print-label program's owner gives the real ones; tests
// give their own.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "labels/render/client/render_run.h"

namespace fennic {

class RunPorts {
 public:
  using RenderDone = std::function<void(const labels::RenderRun&)>;

  virtual ~RunPorts() = default;

  // Starts the robots manager, hidden, with "--caller <mailbox caption>
  // --action <verb> --target <target>"; false when it could not be started.
  virtual bool robotCommand(const std::string& verb, const std::string& target) = 0;

  // ZR_Prns_Print for `device`: a session number, or a negative result. The
  // print's messages come back later through PrintRun::PrintCallback, on the
  // main thread.
  virtual int print(const std::string& device, const std::filesystem::path& bitmap,
                    int quality) = 0;
  // ZR_Prns_Cancel for a print of `print`.
  virtual void cancelPrint(int session) { (void)session; }

  // Renders `design` (with the merge-field file when one is given) with the
  // label renderer, bounded; `done` is called later on the main thread, never
  // inside this call.
  virtual void render(const std::filesystem::path& design,
                      const std::filesystem::path& mergeFieldFile, RenderDone done) = 0;
  // The same, with the renderer started in `workingFolder` (the original
  // design's folder, where the files it names relative to itself lie).
  // Ports that cannot choose the folder render as above.
  virtual void renderIn(const std::filesystem::path& workingFolder,
                        const std::filesystem::path& design,
                        const std::filesystem::path& mergeFieldFile, RenderDone done) {
    (void)workingFolder;
    render(design, mergeFieldFile, std::move(done));
  }

  // The frame's tray watch for an unload (4) or reject (5) from a drive:
  // true when the command waits for the tray to open.
  virtual bool startTrayWatch(int driveCommand, const std::string& device) = 0;

  // Whether the frame's drive watch ignores a drive letter (off) or awaits a disc there.
  virtual void setDriveWatchOff(char letter, bool off) = 0;

  // A line of the user log (shown, and sent to the listeners).
  virtual void userLog(const std::string& text) = 0;
  // A line of the program's diagnostic log.
  virtual void diagLog(const std::string& text) = 0;
};

}  // namespace fennic
