// The main of every test executable: every test runs in its own private
// folders (HOME, XDG folders, documents, simulated world; see
// isolated_folders.h), made before the test's fixture and removed after it,
// so no test sees another's registry, mailboxes or discs, nor the user's
// own, whether it runs alone, with the others or repeated.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/isolated_folders.h"
#include "tests/support/test_env.h"

namespace testenv {
void setRoot(const std::filesystem::path& root);
}

namespace {

class FoldersPerTest : public ::testing::EmptyTestEventListener {
 public:
  explicit FoldersPerTest(std::filesystem::path processRoot)
      : processRoot_(std::move(processRoot)) {}

  void OnTestStart(const ::testing::TestInfo&) override {
    folders_.emplace();
    testenv::setRoot(folders_->root());
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    testenv::setRoot(processRoot_);
    folders_.reset();
  }

 private:
  std::filesystem::path processRoot_;
  std::optional<testenv::IsolatedFolders> folders_;
};

}  // namespace

int main(int argc, char** argv) {
  // What runs outside a test (listing, suite set-up, the end of the process)
  // has private folders too.
  testenv::IsolatedFolders process;
  if (process.root().empty()) return 2;
  testenv::setRoot(process.root());

  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FoldersPerTest(process.root()));
  return RUN_ALL_TESTS();
}
