// The caddy change wizard: the calibration dialog's second page guides the
// user through exchanging the printer unit's disc caddy. The robots manager
// is asked once to move the robot out of the way ("Bypass" with the source
// "STEP-FORWARD"); the wizard then waits while the user unplugs the printer
// unit (a "Refresh" from the robots manager) and plugs it in again (a
// "Refresh" after which the robot is listed again), and offers Finish,
// which ends the program.
//
// Steps 0 to 4 are the sequence of the TG71A unit (robots with writers),
// steps 5 to 8 that of the TG71C (robots without). Cancel is usable before
// the first Next only; a wait that brings nothing within kCaddyWaitMs
// (scaled) gives it back, so the user is never locked in.
#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <string>

#include "platform/mailbox/notify_message.h"

namespace labeldialogs {

class DialogHost;

inline constexpr int kCaddySteps = 9;
inline constexpr int kCaddyWaitMs = 120000;

// The default text of a step and the language key that replaces it.
struct CaddyStepText {
  const char* key;
  const char* text;
};
extern const std::array<CaddyStepText, kCaddySteps> kCaddyStepTexts;

// The buttons of the dialog while the wizard runs.
struct CaddyButtons {
  bool nextEnabled = true;
  bool cancelEnabled = true;
  bool cancelIsFinish = false;  // Cancel reads the Finish caption
  bool busy = false;            // the busy animation in the bottom panel
};

class CaddyChange : public QObject {
  Q_OBJECT
 public:
  CaddyChange(DialogHost& host, QObject* parent = nullptr);

  // The user opened the page: step 0 for a robot with writers, else step 5.
  void enter();
  void btnNextClick();
  // True when the wizard left (before its first Next, or after a wait ran
  // out): the dialog shows its first page again. Finish asks to end the
  // program instead.
  bool btnCancelClick();
  // An answer of the robots manager ("Bypass" or "Refresh").
  void handleReply(const plat::NotifyMessage& record);

  int step() const { return nCaddyStep; }
  // The picture of a step is number step + 1.
  const CaddyButtons& buttons() const { return buttons_; }
  // Whether the wizard has sent its Bypass (answers are routed to it).
  bool waitingForRobot() const { return bypassSent_; }

  QTimer tmrWaitLimit;

 signals:
  void stepShown(int step);
  void buttonsChanged();
  void programCloseRequested();
  // Something the user should read (the robot did not answer in time).
  void problem(QString text);

 private:
  void ShowCaddyStep();
  void sendBypass();
  void waitLimitReached();
  void giveBackCancel();
  void setButtons(const CaddyButtons& buttons);

  DialogHost& host_;
  std::string robotId_;  // the robot the wizard was opened for
  int nCaddyStep = 0;
  CaddyButtons buttons_;
  bool bypassSent_ = false;
};

}  // namespace labeldialogs
