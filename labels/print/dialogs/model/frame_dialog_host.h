// The label dialogs' host over a program's frame: the caption, the chosen
// robot, the sibling paths and the starts come from the frame; the chosen
// robot's devices and the printer type from the program's owner, which keeps
// them (its device labels and its printer-type probe).
#pragma once

#include <functional>

#include "labels/print/dialogs/model/dialog_host.h"
#include "platform/core/process.h"

namespace frame {
class Frame;
}

namespace labeldialogs {

class FrameDialogHost : public DialogHost {
 public:
  explicit FrameDialogHost(frame::Frame& frame) : frame_(frame) {}

  // Given by the owner.
  std::function<std::vector<std::string>()> printers = [] { return std::vector<std::string>{}; };
  std::function<int()> writers = [] { return 0; };
  std::function<int()> currentPrinterType = [] { return 0; };
  std::function<int()> settledPrinterType;  // waits for a pending probe; else the current type
  // How the robots manager and the designer are started (the owner's own
  // starter, so every start goes one way).
  plat::ProgramStarter starter = plat::systemStarter();

  std::string mailboxCaption() const override;
  std::string designerCaption() const override;
  std::string selectedRobot() const override;
  std::vector<std::string> printerLabels() const override { return printers(); }
  int writerCount() const override { return writers(); }
  int printerType() const override { return currentPrinterType(); }
  int waitForPrinterType() override;
  std::filesystem::path designerPath() const override;
  std::filesystem::path rendererPath() const override;
  std::filesystem::path tempFolder() const override;
  bool startRobotsManager(const std::vector<std::string>& args, std::string* error) override;
  bool startDesigner(const std::vector<std::string>& args, std::string* error) override;
  bool robotListed(const std::string& robotId) override;
  void routeReplies(ReplySink sink) override;
  void diagLog(const std::string& line) override;

 private:
  bool start(const std::filesystem::path& program, const std::vector<std::string>& args,
             plat::Show show, std::string* error);

  frame::Frame& frame_;
};

}  // namespace labeldialogs
