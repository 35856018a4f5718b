// What the drive cycle needs of the world around it, and what each program
// adds to it. The engine reaches the robots manager, the drive and tray
// watches and the logs only through CyclePorts (FramePorts is the real one;
// tests give their own), and each program's disc work through CycleProgram.
#pragma once

#include <QStringList>
#include <optional>
#include <string>

namespace drivecycle {

class CyclePorts {
 public:
  virtual ~CyclePorts() = default;

  // A robots-manager command ("load", "unload", "reject") for a drive or a
  // printer, with the writer a disc comes from (`source`, "load" into a
  // printer); false when the robots manager could not be started.
  virtual bool robotCommand(const std::string& verb, const std::string& target,
                            const std::string& source = {}) = 0;
  // The last command line sent, for the diagnostic log.
  virtual std::string lastCommandLine() const = 0;
  // A line of the log memo (time-stamped, also sent to the listeners).
  virtual void memo(const std::string& text) = 0;
  // A line of the program's diagnostic log.
  virtual void diagnostic(const std::string& text) = 0;
  // The run begins: from now on the drive watch reports the discs it finds.
  virtual void startDriveWatch() = 0;
  // The drive watch looks for a disc in the drive (its disc was loaded).
  virtual void awaitDisc(char letter) = 0;
  // An unload or reject (`command`: 4 unload, 5 reject) must wait until the
  // drive's tray is open: true when postponed (trayOpened follows).
  virtual bool postponeForTray(int command, const std::string& drive) = 0;
  // Whether a disc is in the drive now; nothing when the drive cannot say.
  // Settles a robot answer that never came.
  virtual std::optional<bool> discInDrive(char letter) = 0;
};

class DriveCycle;

// A program's own work with the discs the cycle brings.
class CycleProgram {
 public:
  virtual ~CycleProgram() = default;
  // A disc was reported in writer `w` (its state is the rules' ready state):
  // start the program's first tool on it. The program later calls
  // DriveCycle::UnloadDisc or RejectDisc.
  virtual void discDetected(int w) = 0;
  // Further conditions for loading a disc (a read of a master running), and
  // for loading one into writer `w`.
  virtual bool mayLoad() const { return true; }
  virtual bool mayLoadInto(int /*w*/) const { return true; }
  // Seconds to wait after a load's "OK" before the disc is looked for (the
  // drive settles); 0: at once.
  virtual int detectionDelaySeconds() const { return 0; }
  // The program's work is done: the run ends at the next disc that leaves,
  // whatever the count (the box set's last set).
  virtual bool workDone() const { return false; }
  // The answer to a printer command (DriveCycle::LoadPrinter,
  // PrinterCommand): the verb, whether it went through, and for a load the
  // writer the disc came from (-1 otherwise).
  virtual void printerAnswered(const std::string& /*printer*/, const std::string& /*verb*/,
                               bool /*ok*/, int /*fromWriter*/) {}
  // A disc was reported in a drive that is no writer of the run (a printer
  // the system sees as a drive).
  virtual void otherDiscReady(char /*letter*/) {}
  // The detection tick (every 10 seconds of the run) and the watchdog's
  // (every 5 seconds): the program's own waits count with them.
  virtual void detectionTick() {}
  virtual void watchdogTick() {}
  // Discs the program finished (counted against the number asked for).
  virtual int doneDiscs() const { return 0; }
  // The columns of a new report row between its number and its status.
  virtual QStringList newRowColumns(int /*w*/) const { return {}; }
  // The input bin is empty ("No disc"); before the run ends or asks.
  virtual void inputBinEmpty() {}
  // A disc left writer `w` (`unloaded`: to the output bin, else rejected).
  virtual void discLeft(int /*w*/, bool /*unloaded*/) {}
  // The disc loaded into writer `w` was never reported: it is given up
  // (rejected next).
  virtual void discNotDetected(int /*w*/) {}
  // The count asked for was reached at an unload: the program's notice.
  virtual void countReached() {}
  // The run stopped after the rules' failed discs in a row: no further disc
  // is loaded; the discs in the robot finish.
  virtual void stoppedByFailures() {}
  // The tool on writer `w` could not be started, or ended without its final
  // record: that disc's error. By default the disc is rejected.
  virtual void toolFailed(int w);
  // The program is to end after its current discs: it starts no new work,
  // and a disc it holds whose work has not begun goes (DriveCycle::PutAway).
  virtual void closing() {}
  // Discs of the run the program holds outside the writers (in a printer):
  // the close waits for them too.
  virtual bool holdsDiscs() const { return false; }

  DriveCycle* cycle = nullptr;  // set by the engine
};

}  // namespace drivecycle
