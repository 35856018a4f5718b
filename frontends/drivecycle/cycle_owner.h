// The owner of a front end that works discs on the robot itself: the wizard
// pattern (WizardOwner) with the robot reserved on leaving the first step
// and released on going back to it, and the drive cycle wired to the frame
// (the drive watch's reports, the opened trays), to the robots manager's
// answers and to the windows (the log memo, the report rows, the message
// boxes, the busy animation and the Finish caption at the run's end).
//
// The reservation waits for its answer at most answerLimit; a robots manager
// that does not answer is reported in the status line and Next is offered
// again. A refused reservation shows why, and Next comes back once the robot
// is free.
#pragma once

#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <vector>

#include "frame/wizard/wizard_owner.h"
#include "frontends/drivecycle/drive_cycle.h"
#include "frontends/drivecycle/frame_ports.h"

namespace drivecycle {

class CycleOwner : public wizard::WizardOwner {
  Q_OBJECT
 public:
  CycleOwner(const suite::AppInfo& app, CycleRules rules, CycleProgram& program,
             QObject* parent = nullptr);
  ~CycleOwner() override;

  DriveCycle& cycle() { return cycle_; }
  const DriveCycle& cycle() const { return cycle_; }
  FramePorts& ports() { return ports_; }
  // The memo's lines so far (for Save Log).
  const QStringList& memoLines() const { return memoLines_; }
  // Save Log: the memo's lines into `path` (replacing it); false, with
  // `error`, when it cannot be written.
  bool saveLog(const std::filesystem::path& path, QString* error = nullptr) const;
  // The progress of the work on writer `w`'s disc, 0 to 100 (a tool's
  // "Progress" records set it; a new disc starts it at 0).
  int writerProgress(int w) const;
  void setWriterProgress(int w, int percent);

  // ---- steps: 0 the autoloader, 1 the settings, 2 and on the program's
  void nextClicked() override;
  void backClicked() override;
  // The run begins on the chosen robot's writers.
  void startRun();
  // The "Reserve" of Next waits for its answer.
  bool reserving() const override { return tmrReserveAnswer.isActive(); }
  // Starts `tool` hidden on writer `w`'s disc with `args`. A tool that cannot
  // be started, or ends without its final record, is that disc's error at
  // once (CycleProgram::toolFailed); its records reach toolRecord().
  bool startToolFor(int w, suite::Tool tool, const std::vector<std::string>& args);
  // The disc-information tool on writer `w` ("Calling Testrel [...]").
  bool startDiscInformation(int w);

 signals:
  void memoLine(const QString& line);
  void busyChanged(bool on);
  // The run began on these writers (their drives, in the robot's order).
  void runStarted(const QStringList& drives);
  void writerProgressChanged(int w, int percent);

 protected:
  void robotAnswer(const plat::NotifyMessage& answer) override;
  void toolAnswer(suite::Tool tool, const plat::NotifyMessage& record) override;
  void toolEnded(int start, suite::Tool tool) override;
  bool mayClose() override;
  void stopAsked() override;
  void closing() override;
  // The question a close during the run asks (its answer is wired here):
  // by default the suite's "exit after the disc is done".
  virtual wizard::Notice closeQuestionNotice() const;
  // A record of a tool for writer `w` (-1: no writer of the run).
  virtual void toolRecord(int /*w*/, suite::Tool /*tool*/, const plat::NotifyMessage& /*record*/) {}

 private:
  void reserveAnswered(const plat::NotifyMessage& answer);
  bool identifiedWhileClosing(int w, suite::Tool tool) const;
  void tmrOpenTrayReportTimer();
  void wireCycle();

  // The tool working on each writer's disc.
  struct ToolRun {
    int start = 0;  // 0: none
    suite::Tool tool = suite::Tool::Testrel;
    bool finalSeen = false;
  };

  FramePorts ports_;
  DriveCycle cycle_;
  std::vector<ToolRun> toolRuns_;
  std::vector<int> progress_;  // by writer
  QStringList memoLines_;
  QTimer tmrOpenTrayReport;  // 2 ms after a tray opened
  QTimer tmrReserveAnswer;   // the reservation waits for its answer
};

}  // namespace drivecycle
