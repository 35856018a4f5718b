// The label dialogs of the print-label program, widget-free: the label
// source dialog in its wizard mode (it stands in for the wizard's step 1
// page after the reservation) and the calibration dialog behind its Setup
// button, over the program's frame, its chosen robot and its printer-type
// probe. What the label source dialog ends with goes to the owner: OK makes
// the cover (step 2), Back on its first page returns to step 1, Cancel
// shows the wizard again, and its close box (which releases the robot)
// ends the program. A label file from the designer (kind 1001) and a
// designer closed without a file reach the dialog through the owner.
#pragma once

#include <QObject>
#include <filesystem>

#include "labels/print/dialogs/model/frame_dialog_host.h"
#include "labels/print/dialogs/model/label_source.h"
#include "labels/print/dialogs/model/print_settings.h"
#include "labels/print/owner/fennic_app.h"

namespace fennic {

class LabelDialogs : public QObject {
  Q_OBJECT
 public:
  // `programFolder`: where the "Template" folder and "TestPage.bmp" lie.
  LabelDialogs(FennicApp& app, const std::filesystem::path& programFolder,
               QObject* parent = nullptr);
  ~LabelDialogs() override;

  labeldialogs::FrameDialogHost& host() { return host_; }
  labeldialogs::LabelSource& source() { return source_; }
  labeldialogs::PrintSettings& settings() { return settings_; }

  // What the label source dialog's results make of a cover.
  static FennicApp::LabelChoice choiceOf(const labeldialogs::LabelSource& source);

 private:
  void sourceClosed(labeldialogs::LabelSource::Closed how);

  FennicApp& app_;
  labeldialogs::FrameDialogHost host_;
  labeldialogs::LabelSource source_;
  labeldialogs::PrintSettings settings_;
};

}  // namespace fennic
