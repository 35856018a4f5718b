// The widget-free owner every front-end wizard builds on: it owns and wires
// the frame (mailbox, robot list, drive and tray watches), hands the received
// records to the program one at a time on the main thread, runs the
// autoloader step (the robot list, the "Check" of the chosen robot and its
// answer) and keeps what the wizard's windows show: the autoloader step, the
// bottom row of buttons and the current step. Each program derives its own
// owner from it, adds its steps and its work, and overrides the few hooks
// below.
//
// Every wait for the robots manager is bounded: a "Check" that gets no
// answer within answerLimit is reported in the status line (and the robot
// list is asked for again later); a robots manager that cannot be started is
// reported at once.
//
// With CheckStyle::RobotFree the chosen robot is asked about again every
// 3 seconds while the first step shows, whatever it answered, so that what
// the step shows (and Next) follows the robot: another program taking it
// shows "Occupied", its release "Free", as a reservation would find it.
//
// The windows only observe (the signals, and the state read back) and send
// the user's actions; the owner runs whole without them.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frame/app_registration.h"
#include "frame/frame.h"
#include "frame/frame_queries.h"
#include "frame/wizard/robot_commands.h"
#include "frame/wizard/wizard_texts.h"
#include "platform/core/process.h"
#include "suite/programs.h"

namespace wizard {

struct ButtonState {
  bool visible = false;
  bool enabled = false;
};

// The bottom row of the wizard window.
struct Buttons {
  ButtonState next{true, false}, back, process, cancel{true, true}, saveJob, openJob, saveLog,
      continueRun;
  bool cancelIsFinish = false;  // the run ended: Cancel reads "&Finish"
};

// What the autoloader step shows.
struct AutoloaderView {
  QStringList names;  // cbxAutoloaders
  int index = -1;
  bool listEnabled = false;
  QString model;  // the robot's model (also picks its picture)
  bool modelShown = false;
  QString status;
  bool statusShown = false;
  QString type;  // the robot's style ("Writer-Printer")
  bool typeShown = false;
  QStringList writers;   // drive texts in the robot's order
  QStringList printers;  // printer names
};

// A message box the owner asks the windows to show. `answered` (when set)
// receives the user's choice: true for OK or Yes.
struct Notice {
  enum class Kind { Error, Warning, Information, Question };
  enum class Choice { Ok, OkCancel, YesNo };
  Kind kind = Kind::Error;
  QString title;
  QString text;
  Choice choice = Choice::Ok;
  std::function<void(bool)> answered;
};

// How a program runs its autoloader step.
enum class CheckStyle {
  // Lists the robot, then sends "Check" with the robot's id; the answer's
  // first line is the status, and "Free" enables Next (robot-drive programs).
  RobotFree,
  // As RobotFree, but the answer never enables Next (the audio CD).
  RobotStatus,
  // Sends "Check" for the robot's first device before listing it; the
  // answer's text is the status; Next follows the writers listed (the
  // job-writing data-disc and image-to-disc programs).
  FirstDevice,
};

class WizardOwner : public QObject, protected frame::FrameQueries {
  Q_OBJECT
 public:
  struct Style {
    CheckStyle check = CheckStyle::RobotFree;
    int recordPauseMs = 5;  // between two handled records
  };

  WizardOwner(const suite::AppInfo& app, Style style, QObject* parent = nullptr);
  ~WizardOwner() override;

  // Claims the program's caption (the first free number for a numbered
  // one) and starts; false, with `error`, when no caption could be claimed.
  bool start(std::string* error = nullptr);
  // The same on a caption a single-instance start claimed already.
  void start(plat::mailbox::Claim claim);
  // The program ends; emits closed() once.
  void close();

  const suite::AppInfo& app() const { return app_; }
  // The main window's caption (also the device of the user-log records).
  std::string windowCaption;
  const std::string& windowCaptionText() const { return windowCaption; }
  int firstStepNumber() const { return firstStep(); }
  frame::Frame& frame() { return frame_; }
  const frame::Frame& frame() const { return frame_; }
  const Texts& texts() const { return texts_; }
  RobotCommands& robotCommands() { return commands_; }
  // Used for every program start (robot commands, tools, the queue manager).
  plat::ProgramStarter starter = plat::systemStarter();
  // Where robot commands go (the frame's robots-manager path by default).
  void setRobotsManager(const std::filesystem::path& harnel);

  // How long an answer of the robots manager may take.
  std::chrono::milliseconds answerLimit{20000};

  // ---- what the windows show
  int step() const { return step_; }
  const Buttons& buttons() const { return buttons_; }
  const AutoloaderView& autoloaderView() const { return view_; }
  // The chosen robot's id, empty when none.
  const std::string& selectedAutoloader() const { return frame_.autoloaders.szSelectedAutoloader; }
  const frame::RobotNode* selectedRobot() const;
  bool selectedRobotOnline() const;
  bool scanDisplayOn() const { return scanDisplay_; }

  // ---- the user's actions
  void chooseAutoloader(int index);  // cbxAutoloadersChange
  void about() { emit aboutRequested(); }
  // The bottom row's buttons (each program gives them its steps).
  virtual void nextClicked() {}
  virtual void backClicked() {}
  virtual void processClicked() {}
  virtual void continueClicked() {}
  virtual void cancelClicked() { requestClose(); }
  // The window is to close (its close box, Cancel): closes unless the
  // program refuses (mayClose). True when the program closed.
  bool requestClose();
  bool isClosed() const { return closed_; }
  // The system asks the program to end (SIGTERM, SIGINT): it closes as soon
  // as the program allows (at once, or once no disc is on its way any more:
  // asked again every second).
  void closeWhenAllowed();

  // A notice for the windows (message boxes).
  void notify(Notice notice) { emit noticeRaised(notice); }

  // The program's arguments: those of its own start (given once it runs)
  // and those a second start handed over (kind 1002). Nothing is done with
  // them unless the program takes them (the audio CD adds files as tracks).
  virtual void programArguments(const std::vector<std::string>& /*args*/) {}

  // ---- the tools (the worker tools, the disc grabber, the audio burner)
  // Starts `tool` hidden (its path is the frame's) with `args`. Its records
  // reach toolAnswer(); its end reaches toolEnded() at once, on the main
  // thread, after every record it sent before it ended was handled. Returns
  // the start's number (1, 2, ...), 0 when the tool could not be started
  // (`error` says why). The command line goes to the day log either way.
  int startTool(suite::Tool tool, const std::vector<std::string>& args,
                std::string* error = nullptr);

 signals:
  void stepChanged(int step);
  void buttonsChanged();
  void autoloaderChanged();
  void scanDisplayChanged(bool on);
  void noticeRaised(const wizard::Notice& notice);
  void aboutRequested();
  // A label file arrived from the label designer (kind 1001).
  void labelFileArrived(const QString& path);
  // The label designer closed without a file.
  void labelDesignerEnded();
  void closed();

 protected:
  // ---- hooks for the programs
  // Shows the current step: sets the buttons (and whatever else the step
  // shows) and calls publishStep().
  virtual void ShowStep() = 0;
  virtual int firstStep() const { return 0; }
  // After the autoloader step listed the chosen robot (null: none).
  virtual void autoloaderListed(const frame::RobotNode* /*robot*/) {}
  // Whether the listed robot can serve the program (with CheckStyle
  // RobotFree, "Free" enables Next only for a robot that can).
  virtual bool robotUsable() const { return true; }
  // Answers of the robots manager other than "Check" and "Refresh".
  virtual void robotAnswer(const plat::NotifyMessage& /*answer*/) {}
  // A record of one of the suite's tools (found by its sender).
  virtual void toolAnswer(suite::Tool /*tool*/, const plat::NotifyMessage& /*record*/) {}
  // The tool started as `start` ended (its records handled before).
  virtual void toolEnded(int /*start*/, suite::Tool /*tool*/) {}
  // Records of other senders (the queue manager).
  virtual void otherRecord(const plat::NotifyMessage& /*record*/) {}
  // The chosen robot went offline: by default the error box, the texts
  // emptied and back to the first step.
  virtual void autoloaderWentOffline();
  // A reservation of the chosen robot is on its way: a "Check" answer
  // meanwhile does not offer Next.
  virtual bool reserving() const { return false; }
  // Whether the window may close now (the robot-drive programs refuse while
  // a disc is on its way).
  virtual bool mayClose() { return true; }
  // The system asks the program to end (before the first mayClose()): a
  // program that would ask the user decides without asking here.
  virtual void stopAsked() {}
  // The owner closes (once, before closed()): what the program holds of
  // other programs is given back here.
  virtual void closing() {}
  // The program holds its caption and runs (once, at the end of start()).
  virtual void programStarted() {}

  // ---- for the programs
  void setStep(int step) { step_ = step; }
  void publishStep() { emit stepChanged(step_); }
  Buttons& buttonsToSet() { return buttons_; }
  void publishButtons() { emit buttonsChanged(); }
  AutoloaderView& viewToSet() { return view_; }
  void publishAutoloader() { emit autoloaderChanged(); }
  // The "Check" of the autoloader step for the chosen robot.
  void CheckAutoloader();
  // The chosen robot's reservation was refused: the first line of `info`
  // shows, Next waits, and the robot is asked about again until it is free.
  void reservationRefused(const std::string& info);
  void stopScanDisplay();
  int writerCount() const { return static_cast<int>(view_.writers.size()); }
  int printerCount() const { return static_cast<int>(view_.printers.size()); }

  // FrameQueries.
  std::string caption() const override { return windowCaption; }
  std::string typeCaption() const override { return view_.type.toStdString(); }
  int selectedWriterCount() const override { return writerCount(); }

 private:
  void wire();
  void started();
  void ProcessNextReply();
  void handleMessage(const frame::QueuedMessage& message);
  void toolExited(int start, suite::Tool tool);
  void HandleAutoloaderReply(const plat::NotifyMessage& answer);
  void checkAnswered(const plat::NotifyMessage& answer);
  void robotStatusAnswered();
  void rescan();
  void listRobot(const frame::RobotNode& node);
  void sendCheck(const std::string& target);
  void checkTimedOut();
  void tmrCheckRobotTimer();
  void scanStarted(bool started);
  void scanTimedOut();
  void showAutoloaderList();
  QString robotsManagerSilentText() const;

  const suite::AppInfo& app_;
  Style style_;
  Texts texts_;
  frame::Frame frame_;
  RobotCommands commands_;
  int step_ = 0;
  Buttons buttons_;
  AutoloaderView view_;
  bool scanDisplay_ = false;
  bool scanStopped_ = false;
  bool closed_ = false;
  int toolStarts_ = 0;

  QTimer tmrArrangeUI;          // 5 ms after the start: the scan display
  QTimer tmrProcessMessage;     // one queued record
  QTimer tmrReplyPump;          // 1,000 ms: records queued without a signal
  QTimer tmrGetAutoloaderList;  // 15 ms: a new scan after a "Check" answer
  QTimer tmrAutoloadersChange;  // the scan listed the robots
  QTimer tmrAutoloaderOffline;  // the chosen robot went offline
  QTimer tmrCheckAnswer;        // the targeted "Check" waits for its answer
  QTimer tmrScanAnswer;         // the untargeted "Check" waits for its answer
  QTimer tmrCloseAgain;         // 1,000 ms: a refused close is asked again
  QTimer tmrCheckAgain;         // 3,000 ms: the chosen robot is asked again
};

}  // namespace wizard
