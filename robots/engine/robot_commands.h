// The robots manager's command vocabulary: one handler per verb, chosen from
// a table by the exact verb. Commands that need only the robot tables
// (checks, reservations, releases, renames) are answered at once; robot
// actions (moves, sensor and mechanism commands, printer queries) are handed
// to the robot thread, which answers when it is done. A verb outside the
// table acts on the device its target names: it makes the caller the owner
// of a free robot and answers nothing.
//
// Runs on the main thread; the tables are read and changed under their lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "robots/engine/command_line.h"
#include "robots/engine/command_port.h"
#include "robots/engine/robot_shared.h"

namespace robots {

class RobotCommands {
 public:
  RobotCommands(RobotShared& shared, CommandPort& port);

  // Executes one command whose caller is registered already.
  void execute(RobotCommandLine line);
  // Frees and parks every robot the caption owns.
  void releaseRobotsOf(const std::string& caption);
  // The robot of the last action handed to the robot thread.
  int lastWorkingRobot() const { return lastWorkingRobot_; }

 private:
  struct Command {
    RobotCommandLine line;  // a target "e:" reads "E:" here
    int robotId = -1;       // GetRobotID of the target as received; -1 without one
  };
  // A move verb: the action state on a writer and on a printer, and the
  // move mode of unloads and rejects.
  struct Move {
    int writerState;
    int printerState;
    int mode;
    bool load;
  };
  // The writer or printer a robot action's target names, on an online robot.
  struct OnlineDevice {
    bool isWriter = false;
    int robotId = -1;
    int type = 0;
    std::string owner;
  };
  using Handler = void (RobotCommands::*)(const Command&);
  struct Verb {
    std::string_view name;
    Handler handle;
  };
  static const Verb kVerbs[];

  void onRename(const Command& c);
  void onReportPrint(const Command& c);
  void onReserve(const Command& c);
  void onRelease(const Command& c);
  void onCheck(const Command& c);
  void onFeed(const Command& c);
  void onClipUp(const Command& c);
  void onClipDown(const Command& c);
  void onSensors(const Command& c);
  void onBypass(const Command& c);
  void onPrinterInfo(const Command& c);
  void onLoad(const Command& c);
  void onUnload(const Command& c);
  void onReject(const Command& c);
  void onOtherVerb(const Command& c);

  void mechanism(const Command& c, int state);
  void takeRobotAndAsk(const Command& c, int state);
  void deviceVerb(const Command& c, const std::optional<Move>& move);
  void writerMove(const Command& c, ActionParams p, int type, const Move& move);
  void printerMove(const Command& c, ActionParams p, int type, const Move& move);

  bool robotThreadIdle() const;
  ActionParams paramsOf(const Command& c) const;
  void chooseWorkingDevice(const Command& c, ActionParams& p);
  std::optional<OnlineDevice> onlineDevice(const Command& c);
  std::optional<std::string> ownerOf(int robotId) const;
  void takeFor(int robotId, const std::string& caller);
  void start(int state, const ActionParams& p);
  void reply(const Command& c, const std::string& result, const std::string& info);

  RobotShared& shared_;
  CommandPort& port_;
  int lastWorkingRobot_ = -1;
};

}  // namespace robots
