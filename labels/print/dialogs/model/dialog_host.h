// What the label dialogs need of the program that carries them: its mailbox
// caption, the chosen robot and its devices, the printer type the probe
// found, the sibling programs' paths, and the starts of the robots manager
// and the label designer. Fennic and the front ends give it over their
// frame (FrameDialogHost); the tests give it fakes that record every start.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/mailbox/notify_message.h"

namespace labeldialogs {

class DialogHost {
 public:
  virtual ~DialogHost() = default;

  // The mailbox caption: the caller of robot commands.
  virtual std::string mailboxCaption() const = 0;
  // The caption given to the label designer (blanks as '_').
  virtual std::string designerCaption() const { return mailboxCaption(); }
  // The robot chosen in the host's autoloader list (szSelectedAutoloader).
  virtual std::string selectedRobot() const = 0;
  // The chosen robot's printer names (PrinterLabels) and writer count.
  virtual std::vector<std::string> printerLabels() const = 0;
  virtual int writerCount() const = 0;

  // The printer type the probe found last, and the same after waiting,
  // bounded, for a probe that is still pending.
  virtual int printerType() const = 0;
  virtual int waitForPrinterType() { return printerType(); }

  // The label designer and the label renderer; empty when not installed.
  virtual std::filesystem::path designerPath() const = 0;
  virtual std::filesystem::path rendererPath() const = 0;
  // The suite's temporary folder.
  virtual std::filesystem::path tempFolder() const = 0;

  // Starts the robots manager hidden with the arguments; false, with
  // `error`, when it could not be started.
  virtual bool startRobotsManager(const std::vector<std::string>& args, std::string* error) = 0;
  // Starts the label designer shown.
  virtual bool startDesigner(const std::vector<std::string>& args, std::string* error) = 0;

  // Rebuilds the host's robot list (ScanAutoloaders) and tells whether the
  // robot is listed online.
  virtual bool robotListed(const std::string& robotId) = 0;

  // While a sink is given, every status record the host receives goes to it
  // instead of the host's own handling (the calibration dialog waits for its
  // robot answers itself); an empty sink ends that.
  using ReplySink = std::function<void(const plat::NotifyMessage&)>;
  virtual void routeReplies(ReplySink sink) = 0;

  // The host's diagnostic log ("ZR_print.log" for the shared label units).
  virtual void diagLog(const std::string& line) = 0;
};

// The argument vector of a robot command: "--caller", the caption,
// "--action", the verb, "--target", the target, and "--source" with its
// value when one is given.
std::vector<std::string> robotCommand(const std::string& caller, const std::string& action,
                                      const std::string& target, const std::string& source = {});

// The day log file of the shared label-printing units.
inline constexpr const char* kLabelLogFile = "ZR_print.log";

}  // namespace labeldialogs
