// The owner of Tandrel's run: the drive cycle's owner (CycleOwner: the
// reservation awaited, lost answers settled, the close after the robot is
// empty) with the box-set engine as its program, the tools started for the
// engine and their records handed to it, the room for images taken from
// the drive map, and every file of the run removed when the program
// closes. The wizard's owner derives from it and adds its pages.
#pragma once

#include <memory>

#include "frontends/boxset/engine/box_set_engine.h"
#include "frontends/drivecycle/cycle_owner.h"
#include "labels/print/client/printer_library.h"

namespace boxset {

namespace detail {
// The engine exists before the cycle's owner is made with it.
struct EngineHolder : RunTools {
  EngineHolder() : engine(*this) {}
  std::string caller() const override;
  bool startTool(int w, suite::Tool tool, const std::vector<std::string>& args) override;
  BoxSetEngine engine;
  drivecycle::CycleOwner* owner = nullptr;
};
}  // namespace detail

class BoxSetOwner : private detail::EngineHolder, public drivecycle::CycleOwner {
 public:
  explicit BoxSetOwner(const suite::AppInfo& app, QObject* parent = nullptr);
  ~BoxSetOwner() override;

  BoxSetEngine& engine() { return EngineHolder::engine; }
  const BoxSetEngine& engine() const { return EngineHolder::engine; }

  // Process: the run begins on the chosen robot with these settings (the
  // room for images is read from the drive map unless a test set it).
  void startBoxSetRun(const BoxSetSettings& settings);
  // Reads the fall-back folders for images: each fixed drive's "ZR_Temp"
  // that lies on another file system than the temporary folder's and the
  // system's; and whether the temporary folder is on the system's.
  void readRoomFromDrives(const std::filesystem::path& tempFolder);
  bool roomRead = false;
  // The printer library the engine prints through (its messages reach the
  // engine on the main thread); tests may give the engine their own.
  labels::PrinterLibrary& printerLibrary() { return library_; }

 protected:
  void toolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record) override;

 private:
  labels::PrinterLibrary library_;
};

}  // namespace boxset
