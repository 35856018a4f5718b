// The label hook of a job-writing wizard, widget-free: the shared label
// source dialog (plain mode) over the program's frame and chosen robot, and
// the printer-type probe it relies on, armed whenever the chosen robot's
// devices change. Before the dialog shows, its macros get the wizard's
// label macros (disc type, disc title, total size); its OK hands the wizard
// the label file, the field texts and, for a printer of type 1, the quality.
// A label file from the designer (kind 1001) and a designer closed without
// a file reach the dialog through the wizard.
#pragma once

#include <QObject>
#include <filesystem>
#include <string>
#include <vector>

#include "labels/print/dialogs/model/frame_dialog_host.h"
#include "labels/print/dialogs/model/label_source.h"
#include "labels/print/probe/printer_type_probe.h"

namespace frontends {

class JobWizard;

class LabelHook : public QObject {
  Q_OBJECT
 public:
  LabelHook(JobWizard& owner, const std::filesystem::path& templateFolder,
            labelprint::PrinterTypeProbe::TypeQuery typeQuery =
                &labelprint::PrinterTypeProbe::libraryType,
            QObject* parent = nullptr);

  labeldialogs::FrameDialogHost& host() { return host_; }
  labeldialogs::LabelSource& source() { return source_; }
  labelprint::PrinterTypeProbe& probe() { return probe_; }

  // btnPrintClick, before the dialog shows: the macro texts.
  void btnPrintClick();

 private:
  void robotChanged();
  void sourceClosed(labeldialogs::LabelSource::Closed how);

  JobWizard& owner_;
  labeldialogs::FrameDialogHost host_;
  labelprint::PrinterTypeProbe probe_;
  labeldialogs::LabelSource source_;
  std::vector<std::string> printers_, writers_;  // as the probe was armed
};

}  // namespace frontends
