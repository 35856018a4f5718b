// Where a front end's file dialogs open (see dialog_folders.h).
#include "frame/wizard/forms/dialog_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace wizard {
namespace {

// One remembered folder per kind, empty until rememberDialogChoice writes through the returned
// reference. The statics live as long as the process, so nothing carries over to the next run.
QString& lastUsed(FileKind kind) {
  static QString documents, music;
  return kind == FileKind::Music ? music : documents;
}

}  // namespace

QString dialogFolder(FileKind kind) {
  if (const QString last = lastUsed(kind); !last.isEmpty() && QFileInfo(last).isDir()) return last;
  const QString user = QStandardPaths::writableLocation(
      kind == FileKind::Music ? QStandardPaths::MusicLocation : QStandardPaths::DocumentsLocation);
  if (!user.isEmpty() && QFileInfo(user).isDir()) return user;
  return QDir::homePath();
}

void rememberDialogChoice(FileKind kind, const QString& chosen) {
  // An empty choice, as a cancelled Qt file dialog returns, leaves the folder remembered before.
  if (chosen.isEmpty()) return;
  const QFileInfo info(chosen);
  // A folder is kept as it is, a file gives its parent: /a/b.wav leaves /a.
  lastUsed(kind) = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

}  // namespace wizard
