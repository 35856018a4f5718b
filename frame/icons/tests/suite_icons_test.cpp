// Every picture the windows ask for draws something, from the theme or from
// the suite's own SVGs, also when the desktop's theme has none of the names.
#include "frame/icons/suite_icons.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <functional>
#include <utility>
#include <vector>

#include "suite/programs.h"
#include "tests/support/test_env.h"

namespace {

QGuiApplication& app() {
  static int argc = 1;
  static char name[] = "suiteicons_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication instance(argc, argv);
  return instance;
}

// Drawn at 32 x 32 with at least a tenth of its pixels not transparent.
bool drawsSomething(const QIcon& icon) {
  const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return false;
  int opaque = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 0;
  return opaque * 10 >= image.width() * image.height();
}

using Picture = std::pair<const char*, std::function<QIcon()>>;

std::vector<Picture> everyPicture() {
  std::vector<Picture> all = {
      {"disc", icons::disc},
      {"opticalDrive", icons::opticalDrive},
      {"hardDisk", icons::hardDisk},
      {"printer", icons::printer},
      {"folder", icons::folder},
      {"newFolder", icons::newFolder},
      {"genericFile", icons::genericFile},
      {"executableFile", icons::executableFile},
      {"parentFolder", icons::parentFolder},
      {"listView", icons::listView},
      {"detailView", icons::detailView},
      {"deleteEntry", icons::deleteEntry},
      {"moveUp", icons::moveUp},
      {"moveDown", icons::moveDown},
      {"moveToTop", icons::moveToTop},
      {"moveToBottom", icons::moveToBottom},
      {"editEntry", icons::editEntry},
      {"audioFile", icons::audioFile},
      {"exitProgram", icons::exitProgram},
      {"fileOfType png", [] { return icons::fileOfType("image/png"); }},
      {"fileOfType unknown", [] { return icons::fileOfType("no/such-type"); }},
      {"history", icons::history},
      {"queueManagerTray", icons::queueManagerTray},
      {"robotsManagerTray", icons::robotsManagerTray},
  };
  for (auto group :
       {icons::RobotGroup::Other, icons::RobotGroup::VeskorAmbrel, icons::RobotGroup::PordelHollaby,
        icons::RobotGroup::TG71A, icons::RobotGroup::TG71C}) {
    for (bool online : {true, false}) {
      all.push_back({"robot", [=] { return icons::robot(group, online); }});
    }
  }
  for (int code = -1; code <= 7; ++code) {
    all.push_back({"job state", [=] { return icons::jobStateOfCode(code); }});
  }
  for (const suite::AppInfo* program : suite::desktopPrograms()) {
    all.push_back({program->program, [=] { return icons::application(*program); }});
  }
  return all;
}

TEST(SuiteIcons, EveryPictureDrawsFromTheInstalledTheme) {
  app();
  for (const auto& [name, picture] : everyPicture()) {
    EXPECT_TRUE(drawsSomething(picture())) << name;
  }
}

// Also where no desktop names a theme or tells where themes live (offscreen
// here), the installed theme gives the standard pictures.
TEST(SuiteIcons, StandardPicturesComeFromTheInstalledTheme) {
  app();
  ASSERT_TRUE(QFileInfo::exists("/usr/share/icons/Adwaita/index.theme"))
      << "./orvane setup installs the Adwaita icon theme";
  const std::vector<std::pair<QString, std::function<QIcon()>>> themed = {
      {"media-optical", icons::disc},
      {"printer", icons::printer},
      {"folder", icons::folder},
      {"application-exit", icons::exitProgram},
  };
  for (const auto& [name, picture] : themed) {
    EXPECT_EQ(picture().name().toStdString(), name.toStdString())
        << "the suite's own drawing stood in for " << name.toStdString();
  }
  EXPECT_TRUE(QIcon::themeSearchPaths().contains("/usr/share/icons"));
  EXPECT_EQ(QIcon::themeName().toStdString(), "Adwaita");
}

TEST(SuiteIcons, EveryPictureDrawsWhenTheThemeHasNoneOfTheNames) {
  app();
  icons::disc();  // the library sets its fallback theme on first use
  const QString theme = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
  QIcon::setThemeName("no-such-theme");
  QIcon::setFallbackThemeName("no-such-theme");
  for (const auto& [name, picture] : everyPicture()) {
    EXPECT_TRUE(drawsSomething(picture())) << name;
  }
  QIcon::setThemeName(theme);
  QIcon::setFallbackThemeName(fallback);
}

TEST(SuiteIcons, RobotModelsFallIntoTheirGroups) {
  using icons::RobotGroup;
  const std::vector<std::pair<QString, RobotGroup>> cases = {
      {"Pordel 2000", RobotGroup::PordelHollaby},
      {"Hollaby X", RobotGroup::PordelHollaby},
      {"TG71A-2", RobotGroup::TG71A},
      {"TG71C", RobotGroup::TG71C},
      {"Veskor VK3", RobotGroup::VeskorAmbrel},
      {"Veskor VK7", RobotGroup::VeskorAmbrel},
      {"Veskor VK5", RobotGroup::Other},
      {"Ambrel 4", RobotGroup::VeskorAmbrel},
      {"Pemtaro", RobotGroup::VeskorAmbrel},
      {"TG71C Pordel", RobotGroup::PordelHollaby},
      {"", RobotGroup::Other},
  };
  for (const auto& [model, group] : cases) {
    EXPECT_EQ(icons::robotGroupOf(model), group) << model.toStdString();
  }
}

}  // namespace

// Every program with a desktop entry has a drawing of its own to install
// under its icon name, and its windows carry that picture and the name of
// its entry.
TEST(SuiteIcons, EveryDesktopProgramHasItsOwnDrawingAndIdentity) {
  app();
  QStringList drawings;
  for (const suite::AppInfo* program : suite::desktopPrograms()) {
    const QString drawing = icons::applicationDrawing(*program);
    ASSERT_FALSE(drawing.isEmpty()) << program->program;
    EXPECT_FALSE(drawings.contains(drawing)) << program->program << " shares its picture";
    drawings << drawing;
  }
  const suite::AppInfo& fennic = *suite::findApp("Fennic");
  icons::setProgramIdentity(fennic);
  EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "velmora-fennic");
  EXPECT_EQ(QGuiApplication::windowIcon().pixmap(32, 32).toImage(),
            icons::application(fennic).pixmap(32, 32).toImage());
}

// A picture installed under a program's icon name (as the suite's
// installation puts it into hicolor, or a theme of the user's) comes first.
TEST(SuiteIcons, AnInstalledPictureOfTheProgramsNameComesFirst) {
  app();
  const suite::AppInfo& kestrin = *suite::findApp("Kestrin");
  const QString themes = QString::fromStdString((testenv::root() / "icons").string());
  const QString apps = themes + "/hicolor/scalable/apps";
  ASSERT_TRUE(QDir().mkpath(apps));
  ASSERT_TRUE(QFile::copy(icons::applicationDrawing(kestrin), apps + "/velmora-kestrin.svg"));
  icons::disc();  // the library adds the installed themes' folders on first use, once
  const QStringList searchPaths = QIcon::themeSearchPaths();
  QIcon::setThemeSearchPaths(QStringList(searchPaths) << themes);
  EXPECT_EQ(icons::application(kestrin).name().toStdString(), "velmora-kestrin");
  QIcon::setThemeSearchPaths(searchPaths);  // the folder goes with the test
}
