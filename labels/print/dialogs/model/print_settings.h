// The calibration dialog without its window: the print position values of
// the chosen robot's printer (shown, kept for Cancel, written by OK, Reset,
// Print and Cancel), the test print, and the caddy change wizard of its
// second page.
//
// A test print writes the values on screen, has the robots manager load a
// disc into the robot's first printer, prints the test page on it through
// the printer library and has the disc unloaded again. Every wait is
// bounded: a robot answer that does not come within kRobotAnswerMs (scaled),
// or is not "OK", ends the test print with a message and the dialog usable
// again; a print that does not complete still has its disc unloaded.
#pragma once

#include <QImage>
#include <QObject>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <string>

#include "labels/print/dialogs/model/caddy_change.h"
#include "labels/print/dialogs/model/print_calibration.h"
#include "platform/mailbox/notify_message.h"

namespace labeldialogs {

class DialogHost;

inline constexpr int kRobotAnswerMs = 120000;

struct SettingsButtons {
  bool printShown = true;  // page 0 shows Print, page 1 Next
  bool printEnabled = true;
  bool okEnabled = true;
  bool resetEnabled = true;
  bool cancelEnabled = true;
  bool pagesEnabled = true;  // the page tabs
};

class PrintSettings : public QObject {
  Q_OBJECT
 public:
  enum class TestPrint { Idle, Loading, Printing, Unloading };

  PrintSettings(DialogHost& host, std::filesystem::path programFolder, QObject* parent = nullptr);
  ~PrintSettings() override;

  // Before the window shows: the chosen robot and its values.
  void prepare();
  const std::string& robotId() const { return robotId_; }
  bool keyFound() const { return keyFound_; }
  const CalibrationValues& values() const { return values_; }
  // A track bar or spin edit moved: the values as shown (clamped).
  void setValues(const CalibrationValues& values);

  void btnOKClick();
  void btnResetClick();
  void btnCancelClick();
  void btnPrintClick();
  // Next of the caddy change; its Bypass has the answers routed here.
  void btnNextClick();
  // The user chose a page tab (0 positioning, 1 caddy change).
  void pgctlPrinterSettingChange(int page);
  int page() const { return page_; }
  // From prepare until windowClosed.
  bool shown() const { return shown_; }
  // Closing is refused while Cancel is disabled.
  bool mayClose() const;
  void windowClosed();

  // A status record routed to the dialog while it waits.
  void HandleCalibrationReply(const plat::NotifyMessage& record);

  const SettingsButtons& buttons() const { return buttons_; }
  TestPrint testPrint() const { return state_; }
  int progress() const { return progress_; }
  const QImage& testPage() const { return testPage_; }
  // Where the test page is written for the printer library.
  std::filesystem::path testPagePath() const;

  CaddyChange caddy;
  QTimer tmrUnload;       // 100 ms after the print ended
  QTimer tmrAnswerLimit;  // a robot answer that does not come

 signals:
  void valuesChanged();
  void buttonsChanged();
  void progressChanged(int percent);
  void pageChanged(int page);
  void closeRequested();
  void programCloseRequested();
  // Something the user should read, for a message box.
  void problem(QString text);

 private:
  static int PrintCallback(void* context, int session, int message, int value);
  void onPrintMessage(int session, int message, int value);
  void save();
  void setButtons(const SettingsButtons& buttons);
  void setButtonsIdle();
  void robotCommand(const char* action);
  void takeReplies(bool on);
  void drainReplies();
  void startPrint();
  void writeTestPage();
  void endTestPrint(const std::string& why);
  void unloadLater();

  DialogHost& host_;
  std::filesystem::path programFolder_;
  std::string robotId_;
  std::string printer_;
  bool keyFound_ = false;
  CalibrationValues values_;
  CalibrationValues kept_;
  SettingsButtons buttons_;
  int page_ = 0;
  bool shown_ = false;
  int progress_ = 0;
  TestPrint state_ = TestPrint::Idle;
  int session_ = 0;
  QImage testPage_;
  std::deque<plat::NotifyMessage> replies_;
  bool routing_ = false;
};

}  // namespace labeldialogs
