// Where a front end's file dialogs open: in the folder last used for that
// kind of file while the program runs (when it is still there), else in the
// user's folder for that kind (the desktop's Documents or Music folder),
// else in the home folder; never in the folder the program was started from.
#pragma once

#include <QString>

namespace wizard {

enum class FileKind {
  Documents,  // images, saved logs, saving folders
  Music,      // audio files
};

QString dialogFolder(FileKind kind);
// The file or folder chosen in a dialog of that kind: its folder is where
// the next one opens.
void rememberDialogChoice(FileKind kind, const QString& chosen);

}  // namespace wizard
