// Theme look-up with the suite's own SVGs behind it; see suite_icons.h.
#include "frame/icons/suite_icons.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStandardPaths>
#include <QStringList>

#include "suite/programs.h"

// The SVGs are a resource of this static library: registered on first use.
static void registerSuiteIconResource() { Q_INIT_RESOURCE(suite_icons); }

namespace icons {
namespace {

// Adds the folders where installed icon themes live: ~/.icons and the
// "icons" folder of every XDG data folder (the user's own first, then
// $XDG_DATA_DIRS, by default /usr/local/share and /usr/share). A desktop
// session tells Qt these itself; offscreen and minimal window managers leave
// only Qt's own resource folder, where no theme is ever found.
void findInstalledThemes() {
  QStringList paths = QIcon::themeSearchPaths();
  QStringList folders{QDir::homePath() + QStringLiteral("/.icons")};
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    folders << data + QStringLiteral("/icons");
  for (const QString& folder : folders) {
    if (!paths.contains(folder) && QFileInfo(folder).isDir()) paths << folder;
  }
  QIcon::setThemeSearchPaths(paths);
}

// The Adwaita theme stands behind a desktop theme that lacks a name, and in
// sessions that name no theme at all (offscreen, minimal window managers).
void useFallbackTheme() {
  static const bool done = [] {
    registerSuiteIconResource();
    findInstalledThemes();
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == "hicolor") {
      QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    }
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("Adwaita"));
    return true;
  }();
  (void)done;
}

QString drawing(const char* name) { return QStringLiteral(":/suiteicons/%1.svg").arg(name); }

QIcon own(const char* name) {
  useFallbackTheme();
  return QIcon(drawing(name));
}

// The theme's picture for `name`, else the suite's drawing of the same name.
QIcon themed(const char* name) {
  useFallbackTheme();
  const QString themeName = QString::fromLatin1(name);
  if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
  return own(name);
}

}  // namespace

QIcon disc() { return themed("media-optical"); }
QIcon opticalDrive() { return themed("drive-optical"); }
QIcon hardDisk() { return themed("drive-harddisk"); }
QIcon printer() { return themed("printer"); }
QIcon folder() { return themed("folder"); }
QIcon newFolder() { return themed("folder-new"); }
QIcon genericFile() { return themed("text-x-generic"); }
QIcon executableFile() { return themed("application-x-executable"); }
QIcon parentFolder() { return themed("go-up"); }
QIcon listView() { return themed("view-list"); }
QIcon detailView() { return themed("view-list-details"); }
QIcon moveUp() { return themed("go-up"); }
QIcon moveDown() { return themed("go-down"); }
QIcon moveToTop() { return themed("go-top"); }
QIcon moveToBottom() { return themed("go-bottom"); }
QIcon editEntry() { return themed("document-edit"); }
QIcon audioFile() { return themed("audio-x-generic"); }
QIcon deleteEntry() { return themed("edit-delete"); }
QIcon exitProgram() { return themed("application-exit"); }

QIcon fileOfType(const QString& mimeType) {
  useFallbackTheme();
  const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
  if (type.isValid()) {
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
      if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    }
  }
  return genericFile();
}

RobotGroup robotGroupOf(const QString& model) {
  if (model.contains(u"Pordel") || model.contains(u"Hollaby")) return RobotGroup::PordelHollaby;
  if (model.contains(u"TG71A")) return RobotGroup::TG71A;
  if (model.contains(u"TG71C")) return RobotGroup::TG71C;
  if (model == u"Veskor VK3" || model == u"Veskor VK7") return RobotGroup::VeskorAmbrel;
  if (model.contains(u"Ambrel") || model.contains(u"Pemtaro")) return RobotGroup::VeskorAmbrel;
  return RobotGroup::Other;
}

QIcon robot(RobotGroup group, bool online) {
  switch (group) {
    case RobotGroup::VeskorAmbrel:
      return own(online ? "robot-veskor-online" : "robot-veskor-offline");
    case RobotGroup::PordelHollaby:
      return own(online ? "robot-pordel-online" : "robot-pordel-offline");
    case RobotGroup::TG71A:
      return own(online ? "robot-tg71a-online" : "robot-tg71a-offline");
    case RobotGroup::TG71C:
      return own(online ? "robot-tg71c-online" : "robot-tg71c-offline");
    case RobotGroup::Other:
      break;
  }
  return own(online ? "robot-generic-online" : "robot-generic-offline");
}

QIcon jobState(JobState state) {
  switch (state) {
    case JobState::Processing:
      return own("job-processing");
    case JobState::OutOfDiscs:
      return own("job-out-of-discs");
    case JobState::Pending:
      return own("job-pending");
    case JobState::Finished:
      return own("job-finished");
    case JobState::Canceling:
      return own("job-cancelled");
    case JobState::Aborted:
      return own("job-aborted");
    case JobState::Waiting:
      break;
  }
  return own("job-waiting");
}

QIcon jobStateOfCode(int code) {
  if (code < 0 || code > static_cast<int>(JobState::Aborted)) return jobState(JobState::Waiting);
  return jobState(static_cast<JobState>(code));
}

QIcon history() { return own("job-history"); }
QIcon queueManagerTray() { return own("tray-queue"); }
QIcon robotsManagerTray() { return own("tray-robots"); }

QIcon application(const suite::AppInfo& app) { return themed(app.icon); }

QString applicationDrawing(const suite::AppInfo& app) {
  registerSuiteIconResource();
  const QString path = drawing(app.icon);
  return QFileInfo::exists(path) ? path : QString();
}

void setProgramIdentity(const suite::AppInfo& app) {
  QGuiApplication::setWindowIcon(application(app));
  QGuiApplication::setDesktopFileName(QString::fromUtf8(app.icon));
}

}  // namespace icons
