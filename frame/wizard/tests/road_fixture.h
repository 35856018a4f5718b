// A front end's road test: the program's owner and window beside the robots
// manager and the queue manager running as programs on a fresh simulated
// world, with the suite's debug log on. Notices the program raises go to the
// error output, and the day logs too when the test failed.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "devices/sim/world.h"
#include "frame/wizard/tests/click_when_ready.h"
#include "frame/wizard/tests/fake_peers.h"
#include "frame/wizard/wizard_texts.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/road_programs.h"
#include "tests/support/sim_world.h"

namespace frontendtest {

template <typename Owner, typename Form>
class RoadFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    form_.reset();
    owner_.reset();
    if (HasFailure()) testenv::RoadPrograms::showLogs();
    programs_.stop();
  }

  // The world, with `localDrives` outside its robots.
  void makeWorld(std::string_view localDrives = {}) {
    widgetApp();
    world_ = testenv::freshWorld(localDrives);
    plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey)->setDword("Debug", 1);
  }
  void startPrograms() { ASSERT_NO_FATAL_FAILURE(programs_.start()); }
  // A new start of `program` and its window, not shown yet.
  void open(const char* program) {
    form_.reset();
    owner_ = std::make_unique<Owner>(*suite::findApp(program));
    std::string error;
    ASSERT_TRUE(owner_->start(&error)) << error;
    QObject::connect(owner_.get(), &wizard::WizardOwner::noticeRaised,
                     [](const wizard::Notice& notice) {
                       std::cerr << "notice: " << notice.text.toStdString() << "\n";
                     });
    form_ = std::make_unique<Form>(*owner_, wizard::loadWizardCaptions(owner_->texts(), false));
  }
  // Clicks `button` once the road's answers have made it ready, within
  // `clickLimitMs`.
  void click(QPushButton* button) { ASSERT_TRUE(clickWhenReady(button, clickLimitMs)); }

  int clickLimitMs = 30000;
  std::optional<sim::World> world_;
  testenv::RoadPrograms programs_;
  std::unique_ptr<Owner> owner_;
  std::unique_ptr<Form> form_;
};

}  // namespace frontendtest
