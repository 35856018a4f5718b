// A main form for tests: records what the frame asked of it.
#pragma once

#include <string>
#include <vector>

#include "frame/host.h"

namespace frametest {

// Stands in for the main form by turning calls into plain public data. A test sets the fields that
// the getters return, passes the object to frame code as its host, and afterwards reads the
// counters and stored values. The start methods only count, so no timer runs and nothing happens
// later by itself. There is no locking, so calls and checks should not overlap across threads.
class FakeHost : public frame::FrameHost {
 public:
  std::string captionText = "Test Host";
  std::string type = "Writer-Printer";
  int writerCount = 1;
  int messageTimerStarts = 0;
  int noFileStarts = 0;
  int closes = 0;
  int changeStarts = 0;
  int offlineStarts = 0;
  int openTrayReports = 0;
  bool modelShown = true;
  bool autoloadersEnabled = true;
  std::vector<std::string> names;
  int index = -1;
  // Drive letter and arrival flag of each report, in call order, so repeats stay visible.
  std::vector<std::pair<char, bool>> discs;

  std::string caption() const override { return captionText; }
  std::string languageSection() const override { return "English"; }
  std::filesystem::path ownLanguageFile() const override { return {}; }
  void startMessageTimer() override { ++messageTimerStarts; }
  void startOvlabelerNoFileIn() override { ++noFileStarts; }
  void OnDiscReady(char letter, bool arrived) override { discs.emplace_back(letter, arrived); }
  void Close() override { ++closes; }
  void setAutoloaderNames(const std::vector<std::string>& n) override {
    names = n;
    // A new list drops the selection, so -1 after a refill means that nothing was selected since.
    index = -1;
  }
  int autoloaderIndex() const override { return index; }
  void selectAutoloaderIndex(int i) override { index = i; }
  void enableAutoloaders(bool e) override { autoloadersEnabled = e; }
  void showModelLabel(bool v) override { modelShown = v; }
  void startAutoloadersChange() override { ++changeStarts; }
  void startAutoloaderOffline() override { ++offlineStarts; }
  std::string typeCaption() const override { return type; }
  int selectedWriterCount() const override { return writerCount; }
  void startOpenTrayReport() override { ++openTrayReports; }
};

}  // namespace frametest
