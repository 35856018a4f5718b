// The queue road with labelled jobs: Ulvic registered as the label renderer
// and the sample design with a counter copied into the test's folder, so a
// test hands Kestrin data jobs that print that design on every disc.
#pragma once

#include "suite/registry_keys.h"
#include "tests/e2e/queue/queue_fixture.h"

namespace queuee2e {

class LabelledRoad : public QueueRoad {
 protected:
  void SetUp() override {
    QueueRoad::SetUp();
    testenv::qtApp();
    plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey)
        ->createSubkey(suite::toolkeys::kOvlabeler)
        ->setString("ULP", testenv::program("Ulvic").string());
    design_ = testenv::root() / "labels" / "disc_label.jvd";
    fs::create_directories(design_.parent_path());
    fs::copy_file(testenv::sourceDir() / "labels/render/samples/disc_label.jvd", design_);
  }

  // A labelled data job through the job file library, handed to Kestrin;
  // the label is the sample design unless given.
  void submitLabelled(int copies, const std::string& title, const fs::path& label = {}) {
    const auto w = testenv::run(testenv::program("queue-job-writer"),
                                {std::to_string(copies), source_.string(), title, "", "DVD",
                                 (label.empty() ? design_ : label).string()},
                                30s);
    ASSERT_EQ(w.exitCode, 0) << w.err;
    const std::string job = w.out.substr(0, w.out.find('\n'));
    const auto h = testenv::run(testenv::program("Kestrin"), {"--SOURCE", job}, 30s);
    ASSERT_EQ(h.exitCode, 0) << h.err;
  }

  bool finishedWith(const std::string& title, int done) const {
    const auto r = stateOf(title);
    return inHistory(title) && r && r->nDoneDiscs == done;
  }

  fs::path design_;
};

}  // namespace queuee2e
