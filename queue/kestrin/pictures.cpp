// Pictures of the lists (see pictures.h).
#include "queue/kestrin/pictures.h"

#include <map>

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
  // One picture a state, shared by every row: a list of thousands of jobs
  // would otherwise load the same picture for each.
  static std::map<int, QIcon> pictures;
  const int code = job.rec.canceledByUser() ? -1 : job.rec.nStatus;
  auto it = pictures.find(code);
  if (it == pictures.end())
    it = pictures
             .emplace(code, code == -1 ? icons::jobState(icons::JobState::Canceling)
                                       : icons::jobStateOfCode(code))
             .first;
  return it->second;
}

}  // namespace kestrin
