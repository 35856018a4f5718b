// The Qt application of a test binary: made before the tests' own Qt helpers
// would make a plain QCoreApplication (pictures and fonts need a GUI
// application; the forms need a widget one), and gone before the program's
// static objects are.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <chrono>
#include <memory>

#include "tests/support/listener.h"
#include "tests/support/test_env.h"

namespace dialogtest {

template <typename Application>
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { application_ = std::make_unique<Application>(argc_, argv_); }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[20] = "label-dialogs-test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<Application> application_;
};

// The one environment of a binary, however many of its files ask for it.
template <typename Application>
inline ::testing::Environment* const applicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment<Application>);

// Runs the event loop until `condition` holds or `timeout` passes.
template <typename Condition>
bool pumpUntil(Condition condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(20000)) {
  return testenv::waitFor(
      [&] {
        testenv::pumpEvents();
        return condition();
      },
      timeout);
}

}  // namespace dialogtest

// One line in a test file makes its binary's application.
#define DIALOG_TEST_APPLICATION(Application)                                    \
  [[maybe_unused]] static ::testing::Environment* const dialogTestApplication = \
      dialogtest::applicationEnvironment<Application>
