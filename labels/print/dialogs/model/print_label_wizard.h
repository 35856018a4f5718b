// The print-label program's wizard without its window: step 1 chooses an
// autoloader and reserves it, step 2 shows the label source chosen in the
// label dialog and the copies, step 3 lists the covers (label source,
// copies, template data, quality), step 4 lists the job rows the print run
// works through.
//
// The robot list comes from the frame: its untargeted "Check" answer (or a
// "Refresh") makes the wizard rescan; every rescan checks the chosen robot
// with a "Check" of its own, whose answer shows the robot's status. A scan
// that finds no robot sends no "Check": nothing asks the robots manager
// again until the robots change or the user acts, so the robots manager is
// never started in a loop.
//
// Robot answers to other commands (load, unload, reject, Release) are handed
// to the print run in arrival order (robotResult), none overwritten.
#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "labels/print/dialogs/model/label_source.h"
#include "platform/mailbox/notify_message.h"

namespace frame {
class Frame;
}

namespace labeldialogs {

class DialogHost;

inline constexpr int kMaxCopies = 999;

// One cover of the cover list.
struct CoverRow {
  std::filesystem::path source;
  int copies = 1;
  bool isTemplate = false;
  std::vector<std::u16string> fields;  // a template's field texts, as the user left them
  int quality = 0;                     // 1 Draft, 2 Normal, 3 Best; 0 for a printer of type 4
  // The "Template Data" column: the fields quoted and joined by ",".
  std::string templateData() const;
};

// One row of the job list of step 4.
struct JobRow {
  std::string caption;   // the cover's source
  std::string progress;  // discs started " / " copies
  std::string status;    // "Waiting", "Processing", ...
  int image = 0;         // the job state code
};

// What step 1 shows of the chosen robot.
struct RobotView {
  std::string model;
  std::string status;                 // "Free", "Occupied", or a Reserve answer's detail
  std::string type;                   // the robot's style
  std::vector<std::string> writers;   // WriterLabels: drives
  std::vector<std::string> printers;  // PrinterLabels: printer names
  bool detailsShown = false;          // model, writer, printer and type captions
  bool statusShown = false;
};

class PrintLabelWizard : public QObject {
  Q_OBJECT
 public:
  PrintLabelWizard(frame::Frame& frame, DialogHost& host, QObject* parent = nullptr);

  // The shared log of the suite ("OrvanePro3.log"), given by the owner.
  std::function<void(const std::string&)> sharedLog;

  int step() const { return nStep; }
  bool reserved() const { return bReserved; }
  bool nextEnabled() const { return nextEnabled_; }
  const RobotView& robot() const { return robot_; }
  bool writerOnly() const;
  int copies() const { return copies_; }
  void setCopies(int copies);
  const std::filesystem::path& labelSource() const { return labelSource_; }
  const std::vector<CoverRow>& covers() const { return covers_; }
  const std::vector<JobRow>& jobRows() const { return jobRows_; }

  // The chosen autoloader is queried and shown (cbxAutoloadersChange too).
  void CheckAutoloader();
  // A record whose sender is "Autoloader".
  void HandleAutoloaderReply(const plat::NotifyMessage& record);
  // The printer-type probe answered (tmrGetPrinterTypeThread's follow-up).
  void printerTypeKnown();

  void btnNextClick();
  void btnBackClick();
  void btnAnotherCoverClick();
  // Deletes the covers at these row indices.
  void btnRemoveSelectClick(std::vector<int> rows);
  void ShowStep();

  // The label dialog closed (wizard mode): its results and how.
  void labelSourceClosed(LabelSource::Closed how, const LabelSource& dialog);

  // The next robot answer for the print run, oldest first.
  bool takeRobotResult(plat::NotifyMessage& record);

  QTimer tmrGetAutoloaderList;
  QTimer tmrShowStep;
  QTimer tmrAutoloaderMsg;

 signals:
  void stepShown(int step);
  void robotShown();
  void nextEnabledChanged(bool enabled);
  void coversChanged();
  void jobRowsChanged();
  // Show the label dialog and hide the window.
  void labelSourceRequested();
  // The window shows again (the label dialog closed by a button).
  void windowShown();
  // The program ends (the label dialog's close box).
  void closeRequested();
  // Arm the printer-type probe for the chosen robot.
  void probeRequested(bool writerOnly);
  // The first robot list arrived (the busy animation ends).
  void firstListShown();
  // Robot answers wait in takeRobotResult (tmrAutoloaderMsg).
  void robotResult();
  // A message box: the chosen autoloader went offline.
  void autoloaderOffline(QString title, QString text);

 private:
  void setNextEnabled(bool enabled);
  void sendRobotCommand(const std::string& action, const std::string& target);
  void tmrGetAutoloaderListTimer();
  void tmrAutoloaderOfflineTimer();
  void showRobot(const std::string& id);
  void addCover();

  frame::Frame& frame_;
  DialogHost& host_;
  int nStep = 1;
  bool bReserved = false;
  bool nextEnabled_ = false;
  bool firstListShown_ = false;
  RobotView robot_;
  int copies_ = 1;
  std::filesystem::path labelSource_;
  bool sourceIsTemplate_ = false;
  std::vector<std::u16string> sourceFields_;
  int sourceQuality_ = 2;
  std::vector<CoverRow> covers_;
  std::vector<JobRow> jobRows_;
  std::deque<plat::NotifyMessage> robotResults_;
};

}  // namespace labeldialogs
