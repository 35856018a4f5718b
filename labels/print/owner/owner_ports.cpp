// The print run's ports in the print-label program (see owner_ports.h).
#include "labels/print/owner/owner_ports.h"

#include "labels/print/owner/fennic_app.h"
#include "labels/render/client/render_outputs.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "suite/day_log.h"

namespace fennic {

// Passes the run's requests on to the frame, the printer library and the renderer. The print
// callback asks for app.run() at each call instead of keeping it, because the ports are built
// before the run.
OwnerPorts::OwnerPorts(FennicApp& app)
    : app_(app), printer_([&app](int session, int message, int value) {
        app.run().PrintCallback(session, message, value);
      }) {}

// The result tells only of the sending; the robot's own answer comes later through
// FennicApp::robotAnswer().
bool OwnerPorts::robotCommand(const std::string& verb, const std::string& target) {
  return app_.robotCommands().send(verb, target);
}

void OwnerPorts::cancelPrint(int session) { printer_.cancel(session); }

int OwnerPorts::print(const std::string& device, const std::filesystem::path& bitmap, int quality) {
  return printer_.print(device, bitmap, quality);
}

// The same as renderIn() with an empty working folder.
void OwnerPorts::render(const std::filesystem::path& design,
                        const std::filesystem::path& mergeFieldFile, RenderDone done) {
  renderIn({}, design, mergeFieldFile, std::move(done));
}

void OwnerPorts::renderIn(const std::filesystem::path& workingFolder,
                          const std::filesystem::path& design,
                          const std::filesystem::path& mergeFieldFile, RenderDone done) {
  const std::filesystem::path& renderer = app_.frame().paths.ulvic;
  // Logged before the renderer is started, so the command line is on record even if the rendering
  // fails.
  diagLog(
      plat::format("Calling [%s] %s", renderer.c_str(),
                   plat::joinCommandLine(labels::renderArguments(design, mergeFieldFile)).c_str()));
  renderer_.render(renderer, design, mergeFieldFile, std::move(done), labels::kRenderTimeout,
                   workingFolder);
}

// The opening itself is reported later: the frame's trayOpened signal leads to
// PrintRun::trayOpened() with this command and drive.
bool OwnerPorts::startTrayWatch(int driveCommand, const std::string& device) {
  return app_.frame().trayWatch.postponeUntilOpen(driveCommand, device);
}

// The two calls are opposites: `off` has the watch ignore the drive, otherwise it awaits a disc
// there, and its discReady goes to the run.
void OwnerPorts::setDriveWatchOff(char letter, bool off) {
  frame::DriveWatch& watch = app_.frame().driveWatch;
  off ? watch.ignoreDrive(letter) : watch.awaitDisc(letter);
}

// The window gets the line that AppendLogLine gave back, not the bare text.
void OwnerPorts::userLog(const std::string& text) {
  emit app_.userLogLine(QString::fromStdString(app_.frame().AppendLogLine(text)));
}

void OwnerPorts::diagLog(const std::string& text) { suite::WriteLogLine(text, kFennicLog); }

}  // namespace fennic
