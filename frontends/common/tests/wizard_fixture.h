// A job-writing front end's owner and its window on fake peers, for the
// front ends' tests: the owner made and started, the robots manager's
// answers waited for 400 ms, the window shown; both gone before the peers at
// the test's end. Also a queue manager that takes the jobs, and what those
// tests check with: texts printed as text, a job's lines and values.
#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QString>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "frame/wizard/tests/fake_peers.h"
#include "frame/wizard/wizard_texts.h"
#include "frontends/common/job_handover.h"
#include "suite/jobfile.h"
#include "suite/programs.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace frontendtest {

// The values of `key` in a job's lines, in their order.
inline std::vector<std::string> valuesOf(const std::vector<jobfile::Line>& lines,
                                         const std::string& key) {
  std::vector<std::string> out;
  for (const auto& line : lines)
    if (line.key == key) out.push_back(line.value);
  return out;
}

template <typename Owner, typename Form>
class WizardFixture : public ::testing::Test {
 public:
  void TearDown() override {
    form.reset();
    owner.reset();
    peers.reset();
  }

  // The text of the newest message box open, or "".
  QString noticeText() const {
    const auto open = form->openNotices();
    return open.isEmpty() ? QString() : open.back()->text();
  }
  void closeNotices() {
    for (QMessageBox* box : form->openNotices()) box->accept();
  }

  // The queue manager then takes the jobs handed to it: it writes the job's
  // state file, as the queue manager does, and `job` is the job file.
  void queueManagerTakesJobs() {
    peers->onKestrin = [this](const plat::ProgramStart& start, std::function<void(int)>) {
      job = argument(start, "--SOURCE");
      std::ofstream(frontends::JobHandOver::stateFileOf(job)) << "state";
    };
  }
  // The lines of the job file `file` (a failure when it cannot be read).
  static std::vector<jobfile::Line> jobOf(const std::filesystem::path& file) {
    std::string error;
    auto lines = jobfile::load(file, &error);
    EXPECT_TRUE(lines) << error;
    return lines.value_or(std::vector<jobfile::Line>{});
  }

  std::unique_ptr<Owner> owner;
  std::unique_ptr<FakePeers> peers;
  std::unique_ptr<Form> form;
  std::filesystem::path job;

 protected:
  // The owner of `program` (`more`: its further constructor arguments) on
  // fake peers.
  template <typename... More>
  void makeOwner(const char* program, More&&... more) {
    owner = std::make_unique<Owner>(*suite::findApp(program), std::forward<More>(more)...);
    peers = std::make_unique<FakePeers>(*owner);
    owner->starter = peers->starter();
    owner->answerLimit = std::chrono::milliseconds(400);
  }
  // Starts the owner and shows its window.
  void startAndShow() {
    std::string error;
    ASSERT_TRUE(owner->start(&error)) << error;
    form = std::make_unique<Form>(*owner, wizard::loadWizardCaptions(owner->texts(), true));
    form->show();
  }
};

}  // namespace frontendtest
