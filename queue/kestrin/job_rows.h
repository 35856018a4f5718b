// How a job shows in the lists: the 14 columns of the queue window, the
// columns of a robot's and of the History list in the main window, and
// their captions from the language texts.
#pragma once

#include <QStringList>
#include <filesystem>
#include <string>

#include "queue/model/queue_data.h"

namespace kestrin {

// The 14 queue window captions ("Autoloader", "Job Title", ... "ID"), with
// the language texts of `iniPath`/`section` where they have a key.
QStringList queueColumnCaptions(const std::filesystem::path& iniPath, const std::string& section);

// The queue window row of a job (14 texts).
QStringList queueRowTexts(const Job& job);

// Main window lists: a robot's and History's captions and row texts.
QStringList robotListCaptions();
QStringList historyListCaptions();
QStringList mainRowTexts(const Job& job);

}  // namespace kestrin
