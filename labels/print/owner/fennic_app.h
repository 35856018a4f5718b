// FennicApp, the print-label program's widget-free owner: the wizard
// pattern (WizardOwner: the frame, the record pump, the autoloader step
// with its "Check" and bounded waits, the robot commands) with the
// print-label program's four steps (1 the autoloader and its reservation,
// 2 the label source and its copies, 3 the covers, 4 the job list and the
// run), the printer-type probe, and the print run with its printer library
// and renderer. The robots manager's "Reserve" answer moves the wizard on;
// its load, unload and reject answers go to the print run.
//
// The main window only observes it and sends it the user's actions; it runs
// whole without any window (the tests).
//
// The label source choice plugs in at labelSourceRequested(): the label
// source dialog (LabelDialogs) answers with labelSourceChosen(),
// labelSourceBack() or labelSourceCanceled(); its close box releases the
// robot itself and ends the program with close().
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/wizard/wizard_owner.h"
#include "labels/print/owner/fennic_texts.h"
#include "labels/print/probe/printer_type_probe.h"
#include "labels/print/run/print_run.h"

namespace fennic {

class OwnerPorts;

inline constexpr const char* kFennicLog = "Fennic.log";

class FennicApp : public wizard::WizardOwner {
  Q_OBJECT
 public:
  using TypeQuery = labelprint::PrinterTypeProbe::TypeQuery;

  explicit FennicApp(const suite::AppInfo& app,
                     TypeQuery typeQuery = &labelprint::PrinterTypeProbe::libraryType,
                     QObject* parent = nullptr);
  ~FennicApp() override;

  // Claims the first free "OrvanePro3:Fennic<n>" caption, takes the job name
  // from it and arms the first "Check". False, with `error`, when no caption
  // can be claimed.
  bool start(std::string* error = nullptr);

  // ---- what the window shows
  PrintRun& run() { return *run_; }
  labelprint::PrinterTypeProbe& probe() { return probe_; }
  const FennicTexts& fennicTexts() const { return texts_; }
  const std::string& szJobName() const { return szJobName_; }
  int nStep = 1;
  bool bReserved = false;
  // The chosen robot as the autoloader step shows it.
  std::string txtModel, txtStatus, txtType;
  std::vector<std::string> WriterLabels, PrinterLabels;
  bool robotShown = false;  // a robot of the list is chosen and shown
  std::string wszLabelSource;
  int cseCopies = 1;  // 1..999
  const std::vector<Cover>& covers() const { return covers_; }
  bool nextEnabled() const { return buttons().next.enabled; }

  // ---- the user's actions
  void cbxAutoloadersChange(int index) { chooseAutoloader(index); }
  void nextClicked() override { btnNextClick(); }
  void processClicked() override { btnProcessClick(); }
  void btnNextClick();
  void btnAnotherCoverClick();
  // The selected cover rows go, from the last to the first.
  void btnRemoveSelectClick(std::vector<int> rows);
  void btnProcessClick();

  // ---- the label source choice
  struct LabelChoice {
    std::string source;                   // the label file (wszLabelSource)
    int qualityIndex = 1;                 // 0 Draft, 1 Normal, 2 Best
    bool fromTemplate = false;            // a template design with field texts
    std::vector<std::string> fieldTexts;  // its merge-field texts
  };
  // OK: step 2 with the source and one copy.
  void labelSourceChosen(const LabelChoice& choice);
  // Back on its first page, or Cancel: the wizard shows again (step 1 after
  // Back), with Next enabled.
  void labelSourceBack();
  void labelSourceCanceled();

  // Ends the program as the exit question answered OK does: at once when
  // nothing is on its way, else no further disc is loaded and the program
  // ends once the last disc has left the robot.
  void endAfterRun();

  // Whether a robot going offline is expected now and told nobody (the
  // caddy change has the user unplug the printer unit).
  std::function<bool()> offlineExpected = [] { return false; };

 signals:
  void coversChanged();
  // A time-stamped user-log line ("YYYY-MM-DD hh:mm:ss text").
  void userLogLine(const QString& line);
  // The busy animation of the bottom panel.
  void busyChanged(bool busy);
  // The label source choice is to be shown (and this window hidden).
  void labelSourceRequested();
  // The label designer delivered a file (wszLabelSource) or none.
  void labelFileDelivered();
  void labelFileMissing();
  // The user confirmed the exit: Cancel and the job list are disabled.
  void terminating();

 protected:
  void ShowStep() override;
  int firstStep() const override { return 1; }
  void autoloaderListed(const frame::RobotNode* robot) override;
  bool robotUsable() const override;
  void robotAnswer(const plat::NotifyMessage& answer) override;
  void autoloaderWentOffline() override;
  bool reserving() const override { return bReserving_; }
  bool mayClose() override;

 private:
  void wire();
  void showRobot();
  void tmrGetPrinterTypeThreadTimer(int type);
  void tmrOpenTrayReportTimer();
  void message(const QString& title, const QString& text);
  void terminate();

  FennicTexts texts_;
  labelprint::PrinterTypeProbe probe_;
  std::unique_ptr<OwnerPorts> ports_;
  std::unique_ptr<PrintRun> run_;
  std::vector<Cover> covers_;
  std::string szJobName_;
  int pendingQuality_ = 2;           // of the chosen label source
  std::string pendingTemplateData_;  // of the chosen label source
  bool exitAsked_ = false;
  bool bReserving_ = false;  // a "Reserve" is sent and not yet answered
};

}  // namespace fennic
