// TfrmMain, the launcher's window ("Orvane Pro 3") over LauncherApp: the
// registered applications in the Jobs, Tools and Bonus tabs with their
// pictures, the picked one's title and description below, the language
// chooser, and About and Exit. A double-click or the Enter key in a list
// starts the active tab's selected application.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>

#include "launcher/owner/launcher_app.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace launcher {

class TfrmMain : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmMain(LauncherApp& app, QWidget* parent = nullptr);

  // The list of a tab (lvAppList, lvTools, lvBunus).
  QListWidget* list(Tab tab) const { return lists_[static_cast<std::size_t>(tab)]; }
  Tab activeTab() const;

  QTabWidget* PageControl1;
  QListWidget* lvAppList;
  QListWidget* lvTools;
  QListWidget* lvBunus;
  QLabel* lblAppTitle;
  QLabel* txtAppExp;
  QComboBox* cbxLanuages;
  QPushButton* btnSet;
  QPushButton* btnLanguage;
  QPushButton* btnCancel;
  QPushButton* btnAbout;
  QTimer tmrArrangeUI;  // 5 ms after the window shows: the focus goes to About

  // Starts the active tab's selected application.
  void LaunchSelectedApp();
  void btnLanguageClick();
  void btnSetClick();
  void btnAboutClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QListWidget* makeList(Tab tab);
  void fillLists();
  void LocalizeTexts();
  void lvAppListSelectItem();
  void cbxLanuagesChange();
  void showLanguageChooser(bool shown);

  LauncherApp& app_;
  std::array<QListWidget*, kTabCount> lists_{};
};

}  // namespace launcher
