// A small program that carries the frame, for the frame's integration tests.
// It starts like every plain-start GUI program (registration, "INIT", a
// numbered caption), and writes what happens to it, one line at a time, into
// the report file named by "--report <file>":
//   caption <caption>                  its mailbox caption
//   record <kind> <hex of 388 bytes>   a queued record it handled
//   text <kind> <text>                 a queued text message
//   robot <id>|<name>|<writers>|<printers>   the robot list after a "Check" answer
//   disc <letter> <main|worker>        OnDiscReady and the thread it ran on
//   userlog <line>                     a line the frame put into the user log
//   about <caption>|<banner width>     the about window, shown
//   systemdrive <letter or ->          the system drive the frame found
//   closing
// Records from sender "FrameTest" are commands: "AddListener" (szInfo: a
// caption), "LogLine" (szInfo: a user log text), "WatchDrive" (szDevice: the
// drive whose disc the run waits for), "ShowAbout".
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/app_registration.h"
#include "frame/forms/about_form.h"
#include "frame/forms/message_form.h"
#include "frame/frame.h"
#include "frame/language.h"
#include "frame/tests/hex_text.h"
#include "frame/tests/recording_owner.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/day_log.h"
#include "suite/program_start.h"

namespace {

class HostForm : public QWidget {
 public:
  HostForm(const suite::AppInfo& app, std::string reportFile)
      : app_(app), report_(std::move(reportFile)), frame_(owner_, app) {
    tmrMessage.setSingleShot(true);
    tmrMessage.setInterval(plat::scaledMs(1));
    connect(&tmrMessage, &QTimer::timeout, this, [this] { tmrMessageTimer(); });
    connect(&frame_.router, &frame::MessageRouter::messageQueued, &tmrMessage,
            qOverload<>(&QTimer::start));
    connect(&frame_.router, &frame::MessageRouter::labelFileMissing, this,
            [this] { write("nofile"); });
    connect(&frame_, &frame::Frame::discReady, this, [this](char letter) {
      const bool main = QThread::currentThread() == qApp->thread();
      write(std::string("disc ") + letter + (main ? " main" : " worker"));
    });
    connect(&frame_, &frame::Frame::userLogLine, this,
            [this](const QString& line) { write("userlog " + line.toStdString()); });
    connect(&frame_, &frame::Frame::robotsManagerEnded, this, [this] {
      write("closing");
      qApp->quit();
    });
  }

  bool create() {
    std::string error;
    if (!frame_.start(&error)) {
      std::fprintf(stderr, "no caption: %s\n", error.c_str());
      return false;
    }
    setWindowTitle(QString::fromStdString(frame_.szMailboxTitle()));
    owner_.captionText = frame_.szMailboxTitle();
    messageForm_ = std::make_unique<frame::TfrmMessage>(frame_);
    aboutForm_ = std::make_unique<frame::TfrmAbout>(frame_, app_);
    write("caption " + frame_.szMailboxTitle());
    write(std::string("systemdrive ") + (frame_.cSystemDrive ? frame_.cSystemDrive : '-'));
    return true;
  }

 private:
  void write(const std::string& line) {
    if (report_.empty()) return;
    std::ofstream out(report_, std::ios::app | std::ios::binary);
    out << line << '\n';
  }

  void showAbout() {
    aboutForm_->show();
    const QPixmap banner = aboutForm_->Image1->pixmap();
    write("about " + aboutForm_->windowTitle().toStdString() + "|" +
          std::to_string(banner.isNull() ? 0 : banner.width()));
  }

  void tmrMessageTimer() {
    while (auto message = frame_.takeMessage()) {
      if (!message->record) {
        write("text " + std::to_string(message->kind) + " " + message->text);
        continue;
      }
      const plat::NotifyMessage& record = *message->record;
      write("record " + std::to_string(message->kind) + " " +
            frametest::hex(plat::packNotify(record)));
      const std::string sender = plat::senderText(record);
      const std::string action = plat::actionText(record);
      if (sender == "FrameTest") {
        if (action == "AddListener") frame_.router.addListener(plat::infoText(record));
        if (action == "LogLine") frame_.AppendLogLine(plat::infoText(record));
        if (action == "ShowAbout") showAbout();
        if (action == "WatchDrive") {
          const char letter = plat::deviceText(record).c_str()[0];
          frame_.driveWatch.awaitDisc(letter);
          frame_.driveWatch.startRun();
        }
      } else if (sender == "Autoloader" && (action == "Check" || action == "Refresh")) {
        if (frame_.autoloaders.bCheckRequested || action == "Refresh") {
          frame_.autoloaders.bCheckRequested = false;
          frame_.autoloaders.ScanAutoloaders(false, 0);
          frame_.autoloaders.SelectAutoloader(false, {});
          for (const frame::RobotNode& robot : frame_.autoloaders.robots) {
            std::string writers, printers;
            for (const auto& w : robot.writers) writers += (writers.empty() ? "" : ",") + w.second;
            for (const auto& p : robot.printers)
              printers += (printers.empty() ? "" : ",") + p.second;
            write("robot " + robot.id + "|" + robot.callName + "|" + writers + "|" + printers);
          }
        }
      }
    }
  }

  const suite::AppInfo& app_;
  std::string report_;
  frametest::RecordingOwner owner_;
  frame::Frame frame_;
  QTimer tmrMessage;
  std::unique_ptr<frame::TfrmMessage> messageForm_;
  std::unique_ptr<frame::TfrmAbout> aboutForm_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!suite::registryStoreOpens("FrameHost", "FrameHost.log")) return suite::kRegistryUnusableExit;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string report;
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--report") report = args[i + 1];

  const suite::AppInfo& app = *suite::findApp("Tandrel");
  // Registered ("INIT") or handed over to a newer version: nothing more to do.
  if (frame::startUp(app, args, plat::programPath()) != frame::StartDecision::Run) return 0;

  QApplication application(argc, argv);
  application.setApplicationName(app.title);
  suite::InitLog();
  suite::WriteLogLine(std::string("Application started Version ") + app.version, "FrameHost.log");
  suite::SetLogFileName("FrameHost.log");
  frame::UseProgramLanguage(plat::programPath());

  HostForm form(app, report);
  if (!form.create()) return 1;
  if (plat::startedShow() == plat::Show::Normal) form.show();
  return application.exec();
}
