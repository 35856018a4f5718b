// What the screens helpers of the front ends share: their start (the folder
// the pictures go into, private folders, the widget application in the
// screens' look, the robot in the robot tree) and a program's wizard on fake
// peers with its window.
#pragma once

#include <QSize>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "frame/wizard/tests/fake_peers.h"
#include "frame/wizard/wizard_texts.h"
#include "platform/mailbox/notify_message.h"
#include "suite/programs.h"
#include "tests/screens/screen_look.h"
#include "tests/screens/screen_save.h"
#include "tests/support/isolated_folders.h"

namespace screens {

// A helper's start. `robotStyle`: the style of the robot published in the
// robot tree; none for a program without a robot.
class WizardHelper {
 public:
  WizardHelper(int argc, char** argv, const char* program,
               const char* robotStyle = "Writer-Printer") {
    out_ = outputFolder(argc, argv, program);
    if (!out_) {
      failure_ = 2;
      return;
    }
    folders_.emplace();
    if (folders_->root().empty()) {
      failure_ = 1;
      return;
    }
    frontendtest::widgetApp();
    useScreensLook();
    if (robotStyle) frontendtest::publishRobot(robotStyle);
  }

  // 0 once started; else what the helper's main returns (2: no folder given,
  // 1: no private folders).
  int failure() const { return failure_; }
  const std::filesystem::path& out() const { return *out_; }
  const std::filesystem::path& root() const { return folders_->root(); }

 private:
  std::optional<std::filesystem::path> out_;
  std::optional<testenv::IsolatedFolders> folders_;
  int failure_ = 0;
};

// Saves `widget` after `ms` more milliseconds of the event loop.
inline bool saveAfter(int ms, QWidget* widget, const std::filesystem::path& folder,
                      const char* name) {
  frontendtest::pump(ms);
  return save(widget, folder, name);
}

// A program's owner on fake peers (a robots manager that answers at once) and
// its window.
template <typename Owner, typename Form>
struct Wizard {
  Owner owner;
  frontendtest::FakePeers peers{owner};
  std::unique_ptr<Form> form;
  // The event loop's run after each record posted (post, discIn).
  int recordPause = 30;

  // `more`: the owner's further constructor arguments.
  template <typename... More>
  explicit Wizard(const char* program, More&&... more)
      : owner(*suite::findApp(program), std::forward<More>(more)...) {}

  // Tools then start and answer only as the helper posts; left alone, a
  // tool's start fails.
  void toolsStart() {
    peers.onTool = [](const plat::ProgramStart&, std::function<void(int)>) {
      plat::StartResult result;
      result.started = true;
      return result;
    };
  }
  // Starts the owner and makes its window (`unescapeSelect` as the program's
  // captions want it), resized to `size` when one is given; false when the
  // owner does not start.
  bool open(bool unescapeSelect, QSize size = {}) {
    owner.starter = peers.starter();
    if (!owner.start()) return false;
    form = std::make_unique<Form>(owner, wizard::loadWizardCaptions(owner.texts(), unescapeSelect));
    if (size.isValid()) form->resize(size);
    return true;
  }
  // Shows the window and waits until the autoloader step's Next is on (the
  // robot answered); false when it is not.
  bool show() {
    form->show();
    return frontendtest::pumpUntil([this] { return owner.buttons().next.enabled; });
  }
  // Shows the window and saves the autoloader step, once its Next is on.
  bool saveAutoloader(const std::filesystem::path& out, const char* name = "01-autoloader.png") {
    const bool shown = show();
    frontendtest::pump(200);
    return save(form.get(), out, name) && shown;
  }

  // A tool's record arriving in the program's mailbox.
  void post(const std::string& sender, const std::string& drive, const std::string& action,
            const std::string& result, const std::string& info = "") {
    peers.post(plat::makeNotify(sender, drive, action, result, info));
    frontendtest::pump(recordPause);
  }
  // A disc loaded into `drive` and seen there (a drive-cycle program).
  void discIn(const std::string& drive) {
    post("Autoloader", drive, "load", "OK");
    owner.cycle().OnDiscReady(drive[0], true);
    frontendtest::pump(recordPause);
  }
};

}  // namespace screens
