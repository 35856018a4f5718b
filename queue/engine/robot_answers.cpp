// The records the engine's pump hands over: the robots manager's answers
// ("Autoloader": reservation and release here, the writers' load, unload and
// reject answers to their writer), the disc check, the burners' and the
// eraser's records, and the drive watch's detections.
#include <algorithm>

#include "platform/core/text.h"
#include "queue/engine/job_engine.h"
#include "suite/tool_answers.h"

namespace kestrin {

void JobEngine::HandleAutoloaderReply(const plat::NotifyMessage& reply) {
  const PeerRecord answer(reply);
  if (managerLost_) {
    managerLost_ = false;
    ports_.userLog(plat::format("[%s] The robots manager answers again", ports_.caption().c_str()));
  }
  if (answer.action == "Check" || answer.action == "Refresh") {
    ports_.sharedLog(
        plat::format("[%s] Harnel notify to check dll info", ports_.caption().c_str()));
    return;
  }
  if (answer.action == "Reserve" || answer.action == "Release") {
    // A robot id longer than the device field (a robot whose EEPROM cannot
    // be read is named by its model, "... [E]") comes whole as the info's
    // last line.
    RobotQueue* robot = queues_.robot(suite::answerDevice(answer.device, answer.info));
    if (!robot || robot->isHistory()) return;
    if (answer.action == "Reserve")
      reservationAnswered(*robot, answer);
    else
      releaseAnswered(*robot, answer);
    return;
  }
  // A device answer: a printer's (by its name, or the info's last line for
  // a long name), else a writer's.
  for (PrinterCycle& printer : printers_) {
    if (!printer.answers(answer.device, answer.info)) continue;
    if (answer.action == "load")
      printer.loadAnswered(answer);
    else if (answer.action == "reject")
      printer.rejectAnswered(answer);
    else if (answer.action == "unload")
      printer.unloadAnswered(answer);
    return;
  }
  WriterCycle* writer = writerOfDevice(answer.device);
  if (!writer) return;
  if (answer.action == "load")
    writer->loadAnswered(answer);
  else if (answer.action == "reject")
    writer->rejectAnswered(answer);
  else if (answer.action == "unload")
    writer->unloadAnswered(answer);
}

void JobEngine::reservationAnswered(RobotQueue& robot, const PeerRecord& answer) {
  const std::string id = robot.szAutoloaderKey;
  reservations_.reserveAnswered(id);
  const bool reserved = answer.result == "OK";
  const std::string line =
      plat::format(reserved ? "[%s] Autoloader %s reserved" : "[%s] Autoloader %s occupied",
                   answer.sender.c_str(), robot.szCallName.c_str());
  // A refusal is retried on a timer, at growing intervals: the logs say
  // when the waiting begins and when it ends, not at every try.
  RetryBackoff& held = reservations_.held(id);
  if (reserved || !held.waiting()) {
    ports_.userLog(line);
    ports_.sharedLog(line);
  }
  robot.bOccupiedShown = !reserved;
  if (!reserved) {
    if (!held.waiting()) held.tried(clock(), retryFirst, retryLongest);
    return;
  }
  held.end();
  robot.bRobotReserved = true;
  clearWritersOnce(robot);
  settleRobot(id);
}

void JobEngine::releaseAnswered(RobotQueue& robot, const PeerRecord& answer) {
  const std::string id = robot.szAutoloaderKey;
  reservations_.releaseAnswered(id);
  robot.bRobotReserved = false;
  if (answer.result == "OK") {
    const std::string line = plat::format("[%s] Autoloader %s released", answer.sender.c_str(),
                                          robot.szCallName.c_str());
    ports_.userLog(line);
    ports_.sharedLog(line);
  }
  // Jobs that arrived, or went on, while the release travelled take the
  // robot again (not those behind a job that ran out of discs).
  if (robotNeedsTaking(robot)) takeRobot(id);
}

// "--AUTOCHECKDISC" on and a load answered "No disc": the listeners hear of
// it, and the robot tries again by itself.
void JobEngine::retryWhenOutOfDiscs(const std::string& drive, const std::string& robotId) {
  ports_.userLog(plat::format("Try to load disc to %s", drive.c_str()));
  szNoDiscDevice = drive;
  later(10000, [this] {
    ports_.sendToListeners(plat::makeNotify("Kestrin", szNoDiscDevice, "load", "No disc", ""));
  });
  later(3000, [this, robotId] {
    if (AutoCheckDisc_) popContinue(robotId);
  });
}

void JobEngine::TestrelNotify(const plat::NotifyMessage& reply) {
  const PeerRecord record(reply);
  if (WriterCycle* writer = record.device.empty() ? nullptr : writerOfLetter(record.device[0]))
    writer->discChecked(record);
}

void JobEngine::HandleBurnerReply(const plat::NotifyMessage& reply) {
  const PeerRecord record(reply);
  if (WriterCycle* writer = writerOfDevice(record.device)) {
    writer->workerAlive();
    writer->burnerRecord(record);
  }
}

void JobEngine::HandleEraserReply(const plat::NotifyMessage& reply) {
  const PeerRecord record(reply);
  if (WriterCycle* writer = writerOfDevice(record.device)) {
    writer->workerAlive();
    writer->eraserRecord(record);
  }
}

void JobEngine::OnDiscReady(char driveLetter, bool arrived) {
  if (!arrived) return;
  WriterCycle* writer = writerOfLetter(driveLetter);
  if (!writer) return;
  ports_.setDriveWatchOff(driveLetter, true);
  // A printer that the system sees as a drive decides first.
  for (PrinterCycle& printer : printers_) {
    if (printer.driveLetter() != writer->letter()) continue;
    printer.discReady();
    return;
  }
  writer->discReady();
}

void JobEngine::volumeRemoved(char driveLetter) {
  if (WriterCycle* writer = writerOfLetter(driveLetter)) writer->volumeRemoved();
}

}  // namespace kestrin
