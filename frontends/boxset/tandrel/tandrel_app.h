// Tandrel's owner, widget-free: the box-set run's owner (the robot reserved
// on leaving the first page, the run engine on the drive cycle) with the
// wizard's four pages: the autoloader, the settings of the set (found or
// given, its copies, the speed, the labels), the output order, and the run.
//
// Leaving the settings page with labels makes the label bitmaps the stamp
// dialog shows (each set disc's once, off the main thread) and asks the
// window for the stamp dialog, whose Next leads on. Process fixes the
// stamp, hands the engine the settings and the label bitmaps, and starts
// the run.
#pragma once

#include <QStringList>
#include <memory>
#include <optional>

#include "frontends/boxset/engine/box_set_owner.h"
#include "frontends/boxset/labels/label_bitmaps.h"
#include "frontends/boxset/labels/label_choices.h"
#include "frontends/boxset/labels/stamp_dialog.h"
#include "labels/print/dialogs/model/frame_dialog_host.h"
#include "labels/print/dialogs/model/label_source.h"
#include "labels/print/probe/printer_type_probe.h"

namespace tandrel {

class TandrelApp : public boxset::BoxSetOwner {
  Q_OBJECT
 public:
  enum Step { StepAutoloader = 0, StepSettings = 1, StepOutput = 2, StepRun = 3 };

  explicit TandrelApp(const suite::AppInfo& app, labelprint::PrinterTypeProbe::TypeQuery typeQuery =
                                                     &labelprint::PrinterTypeProbe::libraryType);
  ~TandrelApp() override;

  // ---- the settings page
  void setAutoDetect(bool autoDetect);  // rbtnAllDiscs / rbtnAssignDiscs
  void setSetDiscs(int discs);          // cseDiscs, 1 to 99
  void setSetCopies(int copies);        // cseSetCopies, 1 to 999
  void setSpeed(const QString& speed);  // cbxSpeed
  bool autoDetect() const { return choices_.autoDetect(); }
  int setDiscs() const { return choices_.discCount(); }
  int setCopies() const { return setCopies_; }
  const QString& speed() const { return speed_; }
  // "MAX" first, then the speeds of every media class.
  QStringList speeds() const;
  // ---- the output page
  void setOrder(boxset::OutputOrder order) { order_ = order; }
  boxset::OutputOrder order() const { return order_; }

  // ---- the labels
  boxset::LabelChoices& labelChoices() { return choices_; }
  labeldialogs::LabelSource& labelSource() { return source_; }
  labeldialogs::FrameDialogHost& dialogHost() { return host_; }
  labelprint::PrinterTypeProbe& probe() { return probe_; }
  boxset::StampDialog& stampDialog() { return stamp_; }
  boxset::LabelBitmaps& labelBitmaps();
  // The label the label dialog ended with (its OK), once: what Cover
  // Setting and Browse take.
  std::optional<boxset::DiscLabel> takeChosenLabel();
  // The label dialog is about to show for the whole set or some discs.
  void labelDialogOpening();
  // The stamp dialog's Next: on to the output page.
  void stampAccepted();

  // ---- the wizard's buttons
  void nextClicked() override;
  void backClicked() override;
  void processClicked() override;

  // The settings the run gets at Process.
  boxset::BoxSetSettings runSettings() const;
  boxset::StatusWords statusWords() const;

 signals:
  // The settings page was left with labels: the window shows the stamp
  // dialog (modal); its Next calls stampAccepted().
  void stampDialogRequested();
  void settingsChanged();

 protected:
  void ShowStep() override;
  void autoloaderListed(const frame::RobotNode* robot) override;
  // "The job is running, do you want to exit?"
  wizard::Notice closeQuestionNotice() const override;

 private:
  void robotDevicesChanged();
  void leaveSettings();
  QString writerOnlyType() const;

  labeldialogs::FrameDialogHost host_;
  labelprint::PrinterTypeProbe probe_;
  labeldialogs::LabelSource source_;
  boxset::LabelChoices choices_;
  boxset::StampDialog stamp_;
  std::unique_ptr<boxset::LabelBitmaps> bitmaps_;
  std::optional<boxset::DiscLabel> chosen_;
  QStringList probedPrinters_, probedWriters_;
  int setCopies_ = 1;
  QString speed_ = QStringLiteral("MAX");
  boxset::OutputOrder order_ = boxset::OutputOrder::Parallel;
};

}  // namespace tandrel
