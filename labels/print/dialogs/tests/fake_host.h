// A label dialogs' host for the tests: fixed answers to the dialogs'
// questions, and a record of every robots-manager and designer start. A test
// answers robot commands itself by handing records to the routed sink or to
// the dialog.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "labels/print/dialogs/model/dialog_host.h"

namespace dialogtest {

class FakeHost : public labeldialogs::DialogHost {
 public:
  std::string caption = "OrvanePro3:Fennic1";
  std::string robot = "20240101000001";
  std::vector<std::string> printers = {"Velmora Disc Printer (simulated)"};
  int writers = 2;
  int type = 4;
  std::filesystem::path designer;
  std::filesystem::path renderer;
  std::filesystem::path temp;
  bool robotsManagerStarts = true;
  bool listed = true;

  std::vector<std::vector<std::string>> robotCommands;
  std::vector<std::vector<std::string>> designerStarts;
  std::vector<std::string> log;
  ReplySink sink;
  int rescans = 0;

  std::string mailboxCaption() const override { return caption; }
  std::string selectedRobot() const override { return robot; }
  std::vector<std::string> printerLabels() const override { return printers; }
  int writerCount() const override { return writers; }
  int printerType() const override { return type; }
  std::filesystem::path designerPath() const override { return designer; }
  std::filesystem::path rendererPath() const override { return renderer; }
  std::filesystem::path tempFolder() const override { return temp; }
  bool startRobotsManager(const std::vector<std::string>& args, std::string* error) override {
    robotCommands.push_back(args);
    if (!robotsManagerStarts && error) *error = "not installed";
    return robotsManagerStarts;
  }
  bool startDesigner(const std::vector<std::string>& args, std::string* error) override {
    designerStarts.push_back(args);
    if (designer.empty() && error) *error = "not installed";
    return !designer.empty();
  }
  // As a program's robot list: `listed` tells whether the chosen robot is
  // online; a scan that misses it forgets it as the chosen robot.
  bool robotListed(const std::string& id) override {
    ++rescans;
    if (!listed) robot.clear();
    return listed && !id.empty() && id == listedRobot;
  }
  std::string listedRobot = robot;
  void routeReplies(ReplySink s) override { sink = std::move(s); }
  void diagLog(const std::string& line) override { log.push_back(line); }

  // The verb ("--action" value) of each robot command, in order.
  std::vector<std::string> verbs() const {
    std::vector<std::string> result;
    for (const auto& args : robotCommands)
      for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--action") result.push_back(args[i + 1]);
    return result;
  }
};

}  // namespace dialogtest
