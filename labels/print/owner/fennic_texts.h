// The print-label program's own texts in the current language: the
// captions of its steps (LoadTexts) and the texts of its message boxes.
#pragma once

#include <string>
#include <utility>

#include "labels/print/run/print_run.h"

namespace fennic {

struct FennicTexts {
  // From the suite's language file (the wizard's shared captions are the
  // wizard pattern's).
  std::string noDiscCaption = "Loader is Empty";
  std::string noDiscText = "Would you like to continue?";
  std::string errorTitle = "Error";
  std::string loadingFatal = "Disc loading failed and the autoloader is out of service.";
  std::string rejectingFatal = "Disc rejecting failed and the autoloader is out of service.";
  std::string unloadingFatal = "Disc unloading failed and the autoloader is out of service.";
  // From the program's own language file.
  std::string step2Group = "Cover";
  std::string sourceFile = "Source File:";
  std::string copies = "Copies:";
  std::string step3Group = "All Settings";
  std::string coverFileColumn = "Cover File";
  std::string copiesColumn = "Copies";
  std::string templateDataColumn = "Template Data";
  std::string anotherCover = "Another Cover";
  std::string removeSelect = "Remove Select";
  // Fixed.
  std::string step4Group = "Confirm Printing";
  std::string statusColumn = "Status";
  std::string continueButton = "Con&tinue";
  std::string offline = "Selected autoloader went offline.";
};

// Every text in the current language (frame::currentLanguage()).
FennicTexts LoadTexts();

// The title and text of a stopped run's message box.
std::pair<std::string, std::string> runErrorBox(const FennicTexts& texts, RunError error,
                                                const std::string& detail);

}  // namespace fennic
