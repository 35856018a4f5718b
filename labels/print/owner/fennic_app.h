// FennicApp, the print-label program's widget-free owner: it owns and wires
// the frame (mailbox, robot list, tray watch), the printer-type probe, the
// print run with its printer library and renderer, and the wizard's state:
// the chosen autoloader and its devices, the step, the reservation, the
// cover list. It takes every received record in arrival order: the robots
// manager's "Check", "Refresh" and "Reserve" answers drive the wizard, its
// load, unload and reject answers go to the print run.
//
// The main window only observes it and sends it the user's actions; it runs
// whole without any window (the tests).
//
// The label source choice plugs in at labelSourceRequested(): the label
// source dialog (LabelDialogs) answers with labelSourceChosen(),
// labelSourceBack() or labelSourceCanceled(); its close box releases the
// robot itself and ends the program with close().
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/app_registration.h"
#include "frame/frame.h"
#include "frame/frame_queries.h"
#include "labels/print/owner/fennic_texts.h"
#include "labels/print/probe/printer_type_probe.h"
#include "labels/print/run/print_run.h"
#include "platform/core/process.h"

namespace fennic {

class OwnerPorts;

inline constexpr const char* kFennicLog = "Fennic.log";

class FennicApp : public QObject, private frame::FrameQueries {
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
  // FormClose: the probe stops, the temporary files go, "Application
  // stopped"; emits closed() once.
  void close();

  // ---- what the window shows
  frame::Frame& frame() { return frame_; }
  PrintRun& run() { return *run_; }
  labelprint::PrinterTypeProbe& probe() { return probe_; }
  const FennicTexts& texts() const { return texts_; }
  const std::string& szJobName() const { return szJobName_; }
  int nStep = 1;
  bool bReserved = false;
  std::string txtModel, txtStatus, txtType;
  std::vector<std::string> WriterLabels, PrinterLabels;
  bool robotShown = false;  // a robot of the list is chosen and shown
  std::string wszLabelSource;
  int cseCopies = 1;  // 1..999
  const std::vector<Cover>& covers() const { return covers_; }
  bool nextEnabled() const { return nextEnabled_; }

  // ---- the user's actions
  void cbxAutoloadersChange(int index);
  void btnNextClick();
  void btnBackClick();
  void btnAnotherCoverClick();
  // The selected cover rows go, from the last to the first.
  void btnRemoveSelectClick(std::vector<int> rows);
  void btnProcessClick();
  // The window is to close: true when it may close now. During a run the
  // exit question is asked once through `askExit` (true = OK); the window
  // then closes by itself when the last disc has left the devices.
  bool FormCloseQuery(const std::function<bool()>& askExit);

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

  // Whether a robot going offline is expected now and told nobody (the
  // caddy change has the user unplug the printer unit).
  std::function<bool()> offlineExpected = [] { return false; };

  // How the owner starts the robots manager (tests record the starts).
  plat::ProgramStarter startProgram = plat::systemStarter();

 signals:
  // tmrArrangeUI: the window is laid out and shown.
  void arranged();
  void stepShown(int step);
  void nextEnabledChanged(bool enabled);
  // The chosen robot's model, status, type and devices changed.
  void robotChanged();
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
  // A message box: title, text.
  void messageBox(const QString& title, const QString& text);
  // The empty-loader question; the answer goes to run().emptyLoaderAnswered.
  void emptyLoaderQuestion(const QString& title, const QString& text);
  // The user confirmed the exit: Cancel and the job list are disabled.
  void terminating();
  // The program ends.
  void closed();

 private:
  friend class OwnerPorts;
  std::string caption() const override { return app_.title; }
  std::string typeCaption() const override { return txtType; }
  int selectedWriterCount() const override { return static_cast<int>(WriterLabels.size()); }

  void wire();
  void tmrMessageTimer();
  void HandleAutoloaderReply(const plat::NotifyMessage& record);
  void checkAnswered(const plat::NotifyMessage& record);
  void tmrGetAutoloaderListTimer();
  void CheckAutoloader();
  void tmrGetPrinterTypeThreadTimer(int type);
  void tmrAutoloaderOfflineTimer();
  void tmrOpenTrayReportTimer();
  void ShowStep();
  void setNextEnabled(bool enabled);
  bool sendRobotCommand(const std::string& verb, const std::string& target);
  void sendCheck(const std::string& robotId);
  bool robotCanPrint() const;

  const suite::AppInfo& app_;
  FennicTexts texts_;
  frame::Frame frame_;
  labelprint::PrinterTypeProbe probe_;
  std::unique_ptr<OwnerPorts> ports_;
  std::unique_ptr<PrintRun> run_;
  std::vector<Cover> covers_;
  std::string szJobName_;
  int pendingQuality_ = 2;           // of the chosen label source
  std::string pendingTemplateData_;  // of the chosen label source
  bool nextEnabled_ = false;
  bool firstListShown_ = false;
  bool emptyCheckSent_ = false;  // a Check without a robot since the user's last choice
  bool closed_ = false;

  QTimer tmrArrangeUI;          // 5 ms after the start
  QTimer tmrMessage;            // 5 ms: queued records are handled
  QTimer tmrGetAutoloaderList;  // 5 ms: a new scan after a "Check" answer
  QTimer tmrShowStep;           // 5 ms: the reservation was answered OK
  QTimer tmrAutoloadersChange;  // 5 ms: the robot list was rebuilt
  QTimer tmrAutoloaderOffline;  // 5 ms: the chosen robot went offline
};

}  // namespace fennic
