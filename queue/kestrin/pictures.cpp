// Pictures of the lists (see pictures.h).
#include "queue/kestrin/pictures.h"

#include "frame/icons/suite_icons.h"

namespace kestrin {

QIcon robotPicture(const RobotQueue& robot) {
  if (robot.picture <= 0) return icons::history();
  static constexpr icons::RobotGroup kGroups[] = {
      icons::RobotGroup::Other, icons::RobotGroup::VeskorAmbrel, icons::RobotGroup::PordelHollaby,
      icons::RobotGroup::TG71A, icons::RobotGroup::TG71C};
  const int pair = (robot.picture - 1) / 2;
  const icons::RobotGroup group = pair < 5 ? kGroups[pair] : icons::RobotGroup::Other;
  return icons::robot(group, robot.online());
}

QIcon jobPicture(const Job& job) {
  if (job.rec.canceledByUser()) return icons::jobState(icons::JobState::Canceling);
  return icons::jobStateOfCode(job.rec.nStatus);
}

}  // namespace kestrin
